#pragma once
// A song edit written into a WMA file's attributes through the sound
// engine's WMA converter and the media module's own ASF header editor,
// which sets the named attributes, keeps every other attribute and object
// as the file holds them, and saves through a temporary file renamed over
// the song. (TagLib's ASF writer would reorder the values of an attribute
// held twice, move attributes between the header's objects and add an
// empty rating; the module's editor does none of that.) The genre is
// written as its text ("Rock"), never as "(17)".
//
// The texts the file held are read beforehand with TagLib, so an undo can
// write them back. The texts written go to the converter whole, past its
// song information's 1023-byte fields; a text longer than an attribute
// holds refuses the edit rather than being cut.

#include <optional>

#include "songsmith/library/song_tag_edit.h"

// False: the file is as it was (the media module is missing, the file is
// no ASF file or cannot be written).
bool RewriteWmaTag(const char* path, const TSongTagEdit& edit, TSongTagEdit* previous);

// What an edit naming the fields names names would hand back as what the
// file held, whole; nothing when the header cannot be read safely.
std::optional<TSongTagEdit> ReadWmaTagTexts(const char* path, const TSongTagEdit& names);
