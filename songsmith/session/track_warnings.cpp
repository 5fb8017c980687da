// The questions about silent and cut-short session tracks.
#include "songsmith/session/track_warnings.h"

#include <string>

#include "platform/message_box.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/message_boxes.h"
#include "songsmith/base/ui_services.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/session/cd_track.h"
#include "songsmith/session/session_list.h"
#include "songsmith/session/track_list.h"
#include "utilities/undo_manager.h"

void CTrackWarnings::OnWarning(bool silent, int serial, bool busy, const TParts& parts) {
    // At the first start the agreement is answered first: a question about
    // a song waits for it.
    if (prefs_.bAgreedToLicense == 0) {
        // A warning that comes before the agreement waits in deferred_ whatever busy and parts
        // are, for TakeDeferred to hand back.
        deferred_.emplace_back(silent, serial);
        return;
    }
    // A warning during a burn is dropped, not queued.
    if (busy) return;
    if (parts.tracks == nullptr || parts.session == nullptr || parts.undo == nullptr) return;
    waiting_.emplace_back(silent, serial);
    // The question open asks this one once it is answered.
    if (asking_) return;
    // A call from inside Ask's message box only adds to waiting_, and this loop asks it later. The
    // loop ends when TakeFirstInTrackOrder finds nothing left to ask.
    asking_ = true;
    while (const std::optional<TWarning> next = TakeFirstInTrackOrder(parts)) Ask(next->first, next->second, parts);
    asking_ = false;
}

std::optional<CTrackWarnings::TWarning> CTrackWarnings::TakeFirstInTrackOrder(const TParts& parts) {
    CTrackList& tracks = *parts.tracks;
    std::vector<TWarning> kept;
    std::optional<TWarning> first;
    int firstIndex = -1;
    tracks.Lock();
    // A single scan keeps the warning whose track index is lowest; the rest go back to waiting_.
    // Ties keep the earlier warning. Example: indexes 4, 1, 1 return the first 1, and waiting_
    // keeps the 4 and the second 1.
    for (const TWarning& warning : waiting_) {
        const int index = tracks.FindBySerial(warning.second);
        // Those that will never be asked leave.
        if (index < 0 || (!warning.first && prefs_.bWarnAboutIncompleteSongs == 0)) continue;
        if (first && index >= firstIndex) {
            kept.push_back(warning);
            continue;
        }
        if (first) kept.push_back(*first);
        first = warning;
        firstIndex = index;
    }
    tracks.Unlock();
    waiting_ = std::move(kept);
    return first;
}

void CTrackWarnings::Ask(bool silent, int serial, const TParts& parts) {
    CTrackList* tracks = parts.tracks;
    CSessionList* session = parts.session;
    int position = 0;
    std::string name;
    // The list's lock only around the look-up: never across a question.
    tracks->Lock();
    const int index = tracks->FindBySerial(serial);
    if (CCDTrack* track = tracks->GetAt(index)) {
        // The position shown is 1-based. It stays 0 when no track was found, and then nothing is
        // asked.
        position = index + 1;
        const TONECORE_CMusicInfo info = track->GetMusicInfo();
        // The display text is used, or the title when the display text is empty.
        name = info.displayText[0] != '\0' ? info.displayText : info.title;
        if (silent) {
            // A silent sound is of no use to play or burn.
            track->CloseSound();
            track->SetSilenceWarned(true);
        } else {
            track->SetIncompleteWarned(true);
        }
    }
    tracks->Unlock();
    if (position == 0) return;

    const char* titleKey = silent ? "SesErr_EmptyTitle" : "SesErr_IncompleteTitle";
    const char* textKey = silent ? "SesErr_Empty" : "SesErr_Incomplete";
    const std::string text = FormatKeyedText(textKey, {position, name.c_str()});
    const std::string caption = KeyedText(titleKey);
    std::uint32_t flags = MB_YESNO | MB_ICONWARNING;
    if (!silent) flags |= kMessageBoxDontAskAgain;
    const TMessageAnswer answer =
        GetUiServices().ShowMessage(parts.owner, MakeMessageRequest(textKey, text.c_str(), flags, caption.c_str()));
    if (answer.id == IDYES) {
        // The focus atom, the removal and the selection atom share one undo set, so a single undo
        // brings the track back.
        parts.undo->NextUndoSet();
        session->AddShowFocusedTrackAtom();
        session->RemoveTrack(serial, true);
        session->AddClearSelectionAtom();
    }
    // The box's state is written back every time, so an unticked box turns the questions back on.
    if (!silent) prefs_.bWarnAboutIncompleteSongs = answer.dontAskAgain ? 0 : 1;
    // The session is marked modified even on No, because the track's warned flag has changed.
    tracks->SetDirty(true);
}

// The deferred warnings are moved out, and deferred_ is left empty.
std::vector<CTrackWarnings::TWarning> CTrackWarnings::TakeDeferred() { return std::exchange(deferred_, {}); }
