#pragma once
// A home of tagged songs as a person's music folder holds them, made for the
// benchmarks of the library import: Music/<artist>/<album>/<NN title>.mp3,
// ten songs to an album, a few albums to an artist, names in several scripts
// (Latin with accents, Cyrillic, Greek, CJK, Hangul, Armenian). Most songs
// are MP3 files with an ID3 v2.3 tag (ISO 8859-1 texts where they fit, else
// UTF-16) in front of a few silent frames; one in 33 is a WAV file with an
// INFO list (UTF-8) and a tenth of a second of silence. Some albums carry no
// genre and some songs a title alone (no artist, no album), as a tagger
// leaves them. Every file's bytes are written here; nothing is encoded.
//
// A home once made is kept (its shape in a hidden file beside the music) and
// taken again by the next run of the same size.

#include <string>

namespace tagged_home {

struct TShape {
    int songs = 0;
    int artists = 0;
    int albums = 0;
    int genres = 0;
    int wavs = 0;
    // Songs with a title alone, and songs of albums without a genre.
    int untagged = 0;
    int noGenre = 0;
};

// The home of songs songs in folder: taken as it is when an earlier run
// made it whole, else made afresh. *reused tells which; false when the
// files could not be written.
bool MakeOrReuse(const std::string& folder, int songs, TShape& shape, bool* reused);

}  // namespace tagged_home
