/*
 * Carries a changed song record into the session's matching track and keeps the Find page's tag
 * handler in one function-local static that the setter and getter share.
 */
#include "songsmith/library/song_file_tag.h"

#include "filekit/log.h"
#include "songsmith/cd/cd_page_services.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/base/genre_table.h"
#include "songsmith/base/tag_fields.h"
#include "songsmith/session/track_list.h"
#include "songvault/records.h"
#include "tonecore/tags/music_info.h"

namespace {

// The genre text of a session track: the table's name, "N/A" past it.
const char* SessionGenreText(int number) {
    // A genre number the table names nothing for shows as "N/A" in the text, while genreIndex
    // still keeps the number itself.
    const char* name = GenreTableName(number);
    return name != nullptr ? name : "N/A";
}

// Built on first use, so the handler exists before the Find page ever binds one.
TFindTabTagHandler& FindHandler() {
    static TFindTabTagHandler handler;
    return handler;
}

}  // namespace

void SetFindTabTagHandler(TFindTabTagHandler handler) { FindHandler() = std::move(handler); }
const TFindTabTagHandler& FindTabTagHandler() { return FindHandler(); }

void ReplaceSessionReference(const char* oldPath, const TSVT_Song& song, const char* logLine) {
    CTrackList* tracks = CdSessionTracks();
    if (tracks == nullptr || oldPath == nullptr) return;
    // Stays -1 when no track holds oldPath, so nothing is redrawn.
    int serial = -1;
    tracks->Lock();
    if (CCDTrack* track = tracks->GetAt(tracks->FindByPath(oldPath))) {
        Log(logLine);
        // The track's information is taken as a copy, changed field by field, and handed back
        // whole, path included.
        TONECORE_CMusicInfo info = track->GetMusicInfo();
        CopyToField(FieldText(song.artist), info.artist);
        CopyToField(FieldText(song.album), info.album);
        CopyToField(FieldText(song.title), info.title);
        CopyToField(FieldText(song.path), info.path);
        CopyToField(SessionGenreText(song.genre), info.genre);
        info.genreIndex = song.genre;
        track->TakeSongInformation(info);
        serial = track->GetSerial();
    }
    // The serial is read under the lock, and the redraw runs after the list is unlocked.
    tracks->Unlock();
    if (serial >= 0) RefreshSessionTrack(serial);
}
