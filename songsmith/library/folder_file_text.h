#pragma once
// An artist's or album's name as its songs' files hold it. The song store
// keeps 63-byte copies of names; a longer name shown from that copy and
// written back would cut every song's file to it, so the folder editors
// show the files' own text instead.

#include <string>
#include <string_view>

struct CLibNode;

enum class EFolderText { kArtist, kAlbum };

// The field's text in the files of the folder's songs (an artist's own songs
// and those of its albums), whole: the one text every song file that can be
// read holds, whose store copy is stored (the folder's record's artist or
// name). Where the files disagree, none can be read, or one holds a text
// whose copy is not stored, stored itself. skip (when given) is a song whose
// file does not count (one just moved into the folder, which still holds
// its old folder's name).
std::string FolderFileText(const CLibNode& folder, EFolderText field, std::string_view stored,
                           const CLibNode* skip = nullptr);
