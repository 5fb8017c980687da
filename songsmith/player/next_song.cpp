/*
 * Picks what plays after the current song: the tab the song came from (the CD page, the find tab
 * or the library tab) is asked first, and the session list is the fallback whenever that tab
 * cannot start one.
 */
#include "songsmith/player/next_song.h"

#include "songsmith/player/cd_track_page.h"
#include "songsmith/base/play_source.h"

namespace {

// Unknown sources, and tabs without a callback, answer false, so the caller falls back.
bool AskSourceList(int source, const TNextSongLists& lists, bool random, bool forward,
                   const std::string& path) {
    switch (source) {
        case kPlaySourceCd:
            return lists.cdTab != nullptr && lists.cdTab->PlayNextSong(random, forward);
        case kPlaySourceFind:
            return lists.findTab && lists.findTab(random, path.c_str(), forward);
        case kPlaySourceLibrary:
            return lists.libraryTab && lists.libraryTab(random, path.c_str(), forward);
        default:
            return false;
    }
}

}  // namespace

// Example: a find-tab song whose find list starts nothing goes to the session list with serial,
// while a session song goes there straight away; path only matters to the tabs.
bool PlayNextFromSource(int source, const TNextSongLists& lists, bool random, bool forward,
                        const std::string& path, int serial) {
    if (source != kPlaySourceSession && AskSourceList(source, lists, random, forward, path))
        return true;
    return lists.sessionList && lists.sessionList(random, serial, forward);
}
