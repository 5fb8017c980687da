#pragma once
// The play and stop marks a song's row shows: the CD page's track list draws
// them first, and the session list and the Library page show the same marks
// for their songs, so they lie below all three.

#include <QPixmap>

// The play (233) and stop (234) images of a row.
QPixmap CdRowImage(bool stop);
inline constexpr int kCdPlayImage = 233;
inline constexpr int kCdStopImage = 234;

// The marks' size: small enough to leave a track number beside them readable.
inline constexpr int kRowMarkWidth = 8;
inline constexpr int kRowMarkHeight = 11;
