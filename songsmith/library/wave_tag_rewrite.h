#pragma once
// A song edit written into a WAV file: the file is copied chunk by chunk
// into a temporary file beside it (song_file_replace.h), with its INFO list
// edited item by item (wave_info_edit.h; a new list at the end of the form
// when it has none) and the ID3 v2 tag of its "id3 " chunk, when it has
// one, edited as an MP3's (mpeg_tag_edit.h). Every other chunk, the audio
// among them, and any bytes after the form are copied as they are, a piece
// at a time: no size a chunk states is allocated. Sizes are read against
// the bytes present, as the import reads them: a form or chunk that states
// more than the file holds (a WAV streamed to a pipe states 0xFFFFFFFF)
// ends with the file, and the copy states what it holds.

#include <optional>

#include "songsmith/library/song_tag_edit.h"

// previous (when given) takes what the file held for the fields the edit
// names: the INFO list's texts, or the id3 chunk's when there is no list,
// and each tag's own (previous->wave), which written back give each tag
// what it held and take away a list the edit added. False: the file is as
// it was.
bool RewriteWaveTag(const char* path, const TSongTagEdit& edit, TSongTagEdit* previous);

// What an edit naming the fields names names would hand back as what the
// file held (the INFO list's texts, else the id3 chunk's), whole, the file
// unchanged; nothing when the file cannot be read as a WAVE form, its list
// could not be edited, or it has neither tag (an id3 chunk
// that holds no ID3 v2 tag TagLib reads counts as none).
std::optional<TSongTagEdit> ReadWaveTagTexts(const char* path, const TSongTagEdit& names);
