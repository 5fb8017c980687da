#pragma once
// A song edit of a WAV file's INFO list, item by item: the items of the
// fields the edit names take its texts (UTF-8 with a terminator), in their
// places; a field the list lacks gets a new item at the end; an empty text
// takes the field's items out. Every other item stays as its bytes are.
//
// The album is "IPRD" (the product, as most programs read it) or "IALB", by
// the rule the engine and the import follow too (tonecore/tags/wave_album.h):
// read, the first of the two that says something; written, under the id the
// list has, the other one taken out so the two never disagree, and "IPRD"
// for a list with neither.

#include <optional>
#include <string>
#include <string_view>

#include "songsmith/library/song_tag_edit.h"

// items: the list's data after its type "INFO". The new items, or nothing
// when the items do not fill the list whole (a damaged list is not
// rewritten). previous (when given) takes the texts the list held for the
// fields the edit names, as the sound engine reads them.
std::optional<std::string> EditWaveInfoItems(std::string_view items, const TSongTagEdit& edit,
                                             TSongTagEdit* previous);

// What the list holds for the fields names names, as EditWaveInfoItems
// hands them back; nothing for a list it would not rewrite.
std::optional<TSongTagEdit> ReadWaveInfoItems(std::string_view items, const TSongTagEdit& names);
