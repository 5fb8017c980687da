#pragma once
// A song file rewritten whole: the new song is written into a temporary
// file beside it, which takes the song's mode, owner and group (as far as
// the user may give them), reaches the disk and is renamed over the song. A
// song reached through a symbolic link is replaced where it lies and the
// link stays; another hard link keeps the old song whole. The file is
// always wholly old or wholly new.

#include <cstddef>
#include <functional>
#include <string>

// fill writes the new song into the temporary file, given its name and a
// descriptor open for writing (it may also open the file by name). True
// when the song was replaced; false when fill failed or the file could not
// be made, synced or renamed: the song is as it was and the temporary file
// is gone.
bool ReplaceSongFile(const char* path, const std::function<bool(const std::string& temp, int fd)>& fill);

// Copies the file at from whole into fd; false on a read or write error.
bool CopyFileInto(const char* from, int fd);

// Writes all of bytes into fd, across short writes and interruptions.
bool WriteAll(int fd, const char* bytes, std::size_t size);
