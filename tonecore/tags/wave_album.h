#pragma once
// The album of a WAV song's INFO list. Two sub-chunks carry it: "IPRD" (the
// product), which most programs read as the album, and "IALB", which others
// (this program's older versions among them) write instead. Every reader and
// writer of the list follows one rule, so that an album one of them writes
// is the album the others read:
// - reading takes the first album sub-chunk in the list whose text is not
//   empty: the file's own id first, the other one when that holds nothing;
// - writing keeps the id the list already has (the first of the two in it),
//   "IPRD" for a list with neither, and leaves no second album sub-chunk
//   behind that could say something else.

#include <cstdint>
#include <string_view>
#include <vector>

#include "filekit/riff_format.h"
#include "tonecore/tags/wave_info_list.h"

inline constexpr std::uint32_t kWaveProductId = FourCC("IPRD");
inline constexpr std::uint32_t kWaveAlbumId = FourCC("IALB");

// Whether the sub-chunk id names the album.
bool IsWaveAlbumId(std::uint32_t id);

// Whether an album sub-chunk's bytes say something: a text before its
// terminator.
bool WaveAlbumSaysSomething(std::string_view bytes);

// The album sub-chunk a reader takes among these items; null for none.
const TWaveInfoItem* WaveAlbumItemOf(const std::vector<TWaveInfoItem>& items);

// The id a list made of these items keeps its album under.
std::uint32_t WaveAlbumIdOf(const std::vector<TWaveInfoItem>& items);
