#pragma once
// The fields a song edit writes into ID3 tags read by TagLib: which frame
// holds each field, and how a new value takes its place without touching
// any other frame. The comment is the frame the sound engine reads as the
// song's comment (the plain one in its language, ahead of described ones),
// so the edit changes the comment the library showed.

#include "songsmith/library/song_tag_edit.h"

namespace TagLib::ID3v1 {
class Tag;
}
namespace TagLib::ID3v2 {
class Tag;
}

// Writes the edit's fields into an ID3 v2 tag that will be written back as
// version (3 or 4): the year goes into TYER (v2.3) or TDRC (v2.4, or a v2.3
// tag that holds one), keeping the month and day a date there holds. An empty text removes the field's
// frames. previous (when given) takes what the tag held for each field the
// edit names, as it held it, so writing previous back undoes the edit.
void EditId3v2Fields(TagLib::ID3v2::Tag& tag, unsigned version, const TSongTagEdit& edit, TSongTagEdit* previous);

// The same for an ID3 v1 block: its texts are Latin-1 and cut to the
// block's widths, its genre a number.
void EditId3v1Fields(TagLib::ID3v1::Tag& tag, const TSongTagEdit& edit, TSongTagEdit* previous);

// What an edit naming the fields that names names would find in the tag
// (its previous), the tag left as it is: the texts whole, as the sound
// engine reads them.
TSongTagEdit ReadId3v2Fields(TagLib::ID3v2::Tag& tag, unsigned version, const TSongTagEdit& names);
TSongTagEdit ReadId3v1Fields(TagLib::ID3v1::Tag& tag, const TSongTagEdit& names);
