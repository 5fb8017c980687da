#pragma once
// What a song file's tag says: the title, artist, album, comment and genre
// text whole, read from the tag an edit rewrites as the edit reads it
// (song_tag_rewrite.h; the sound engine's reader, whose song information
// cuts each text at 1023 bytes, only for a file whose tag that cannot
// read). The song store keeps 63-byte copies and the song information of a
// session entry 255-byte ones; an editor that showed either and wrote what
// it showed back would cut the file's text, so the tag editors show these.

#include <optional>
#include <string>

struct TSongFileTexts {
    // The format as the song loader names it.
    std::string format;
    // The file has a tag (a file without one gets a title made of its name,
    // which is no text of its own).
    bool tagged = false;
    std::string title;
    std::string artist;
    std::string album;
    std::string comment;
    std::string genre;
};

// Nothing when the file cannot be read as a song.
std::optional<TSongFileTexts> ReadSongFileTexts(const char* path);
