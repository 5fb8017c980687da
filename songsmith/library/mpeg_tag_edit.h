#pragma once
// A song edit written into the tags of an MPEG stream (an MP3 file, or the
// ID3 v2 tag a WAV file holds in its "id3 " chunk) through TagLib. Only the
// tag the sound engine reads is changed, and in it only the named fields:
// - an ID3 v2 tag at the start keeps its version (v2.2 becomes v2.3, every
//   frame carried) and every frame the edit does not name, byte for byte in
//   content; an ID3 v1 block and an APE tag behind the audio stay as they
//   are;
// - a song with only an ID3 v1 block gets its edit there (no new tag);
// - a song without either gets a new ID3 v2.3 tag.
// A tag that cannot be written back whole (TagLib could not read every
// frame, or a frame that would be lost) is left alone and the edit fails.

#include <optional>

#include "songsmith/library/song_tag_edit.h"

namespace TagLib {
class IOStream;
}

enum class EMpegTagScope {
    // A song file: the rules above.
    kSongFile,
    // The stream is an ID3 v2 tag alone: only that tag is edited.
    kId3v2Only,
};

enum class EMpegTagEdit {
    kWritten,
    // No tag to edit (kId3v2Only: no ID3 v2 tag at the stream's start), or
    // the stream cannot be read. Nothing was written.
    kNoTag,
    // The tag cannot be written back whole, or the stream refused the
    // write. Nothing was written, or (a write that failed half way) the
    // caller throws the stream away.
    kRefused,
};

// previous (when given) takes what the tag held for the fields the edit
// names.
EMpegTagEdit EditMpegTags(TagLib::IOStream& stream, EMpegTagScope scope, const TSongTagEdit& edit,
                          TSongTagEdit* previous);

// What the tag EditMpegTags would edit holds for the fields names names, as
// an edit's previous would take them (whole); nothing when there is no such
// tag. Nothing is saved, but a v2.3 extended header may be dropped from the
// stream first, as for an edit: give it a copy of the tag, or a stream that
// does not begin with one.
std::optional<TSongTagEdit> ReadMpegTags(TagLib::IOStream& stream, EMpegTagScope scope, const TSongTagEdit& names);
