#pragma once
// Carrying a library song's tag beyond the song store (whose file takes it
// through song_tag_rewrite.h): into the session's copy of the song and the
// Find page's row of it.

#include <functional>

struct TSVT_Song;

// The session track of oldPath (when the session holds one) takes the
// record's artist, album, title, path and genre, and its row is redrawn;
// logLine is written when it does.
void ReplaceSessionReference(const char* oldPath, const TSVT_Song& song, const char* logLine);

// The Find page's row of oldPath takes the changed record; bound by the
// Find page while it exists.
using TFindTabTagHandler = std::function<void(const char* oldPath, const TSVT_Song& song)>;
void SetFindTabTagHandler(TFindTabTagHandler handler);
const TFindTabTagHandler& FindTabTagHandler();
