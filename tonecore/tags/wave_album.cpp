/*
 * Picks which INFO sub-chunk holds a WAV song's album, "IPRD" or "IALB", for readers and writers
 * alike.
 */
#include "tonecore/tags/wave_album.h"

bool IsWaveAlbumId(std::uint32_t id) { return id == kWaveProductId || id == kWaveAlbumId; }

// Bytes that start with a zero count as empty, so an "IPRD" holding only its terminator lets a
// later "IALB" be read.
bool WaveAlbumSaysSomething(std::string_view bytes) { return !bytes.empty() && bytes.front() != '\0'; }

const TWaveInfoItem* WaveAlbumItemOf(const std::vector<TWaveInfoItem>& items) {
    for (const TWaveInfoItem& item : items)
        if (IsWaveAlbumId(item.id) && WaveAlbumSaysSomething(item.bytes)) return &item;
    return nullptr;
}

std::uint32_t WaveAlbumIdOf(const std::vector<TWaveInfoItem>& items) {
    for (const TWaveInfoItem& item : items)
        if (IsWaveAlbumId(item.id)) return item.id;
    // A new album goes where other programs look for it.
    return kWaveProductId;
}
