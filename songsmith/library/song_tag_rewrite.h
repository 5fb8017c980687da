#pragma once
// Writing an edit of a song's tag into the song file: only the fields the
// edit names change, each at the full length given; everything else the
// file holds (other frames, attributes and items, other tags, the audio)
// stays. The file is rewritten through a temporary file renamed over it
// (a WMA file by the media module, which does the same).
//
// The format is the file's own, by its first bytes: a RIFF WAVE form
// (wave_tag_rewrite.h), an ASF header (wma_tag_rewrite.h), else an MPEG
// song (mpeg_tag_edit.h).

#include <optional>

struct TSongTagEdit;

// previous (when given) takes what the file held for each field the edit
// names, so that writing previous back undoes the edit. An edit that names
// no field writes nothing and succeeds. False: the file is as it was.
bool RewriteSongTag(const char* path, const TSongTagEdit& edit, TSongTagEdit* previous = nullptr);

// The title, artist, album, comment and genre of the tag an edit would
// change, whole, as an edit hands them back for its undo; the file is only
// read. Nothing when the edit would find no tag to read (the file then may
// still have one the sound engine reads).
std::optional<TSongTagEdit> ReadSongTagTexts(const char* path);
