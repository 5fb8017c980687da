#pragma once
// Songs for the program's tests of the session, made by outside encoders:
// sox writes the sound and lame encodes it with its title in the ID3 tag.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace sessiontest {

inline bool HaveSoxAndLame() {
    return std::system("command -v sox >/dev/null && command -v lame >/dev/null") == 0;
}

// An MP3 song of seconds of a tone of hz, named name in folder, its title
// in its tag; its path.
inline std::string MakeTaggedSong(const std::string& folder, const std::string& name, const std::string& title,
                                  int seconds = 1, int hz = 440) {
    const std::string wav = folder + "/" + name + ".wav";
    const std::string mp3 = folder + "/" + name + ".mp3";
    const std::string make = "sox -R -D -n -r 44100 -c 2 -b 16 '" + wav + "' synth " + std::to_string(seconds) +
                             " sine " + std::to_string(hz) + " vol -6dB && lame --quiet --tt '" + title + "' '" +
                             wav + "' '" + mp3 + "'";
    EXPECT_EQ(std::system(make.c_str()), 0) << make;
    return mp3;
}

}  // namespace sessiontest
