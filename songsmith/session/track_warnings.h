#pragma once
// The questions about a session track that decoded to silence or was cut
// short: asked only once the user has accepted the agreement (those that
// come before wait for it), never during a burn or the Burn command's
// dialogs, and about a cut-short track only while the user wants them (the
// question's "do not ask again" box). Yes removes the track as one undo
// step; a silent track's sound is closed either way, being of no use to
// play or burn. Main thread only.
//
// One question at a time: a box runs the event loop, where the next
// warnings arrive; they wait until it is answered and are then asked in the
// order of their tracks in the session, so that the box ticked in one
// question keeps every later cut-short question from showing.

#include <optional>
#include <utility>
#include <vector>

class CPreferences;
class CSessionList;
class CTrackList;
class CUndoMgr;

class CTrackWarnings {
public:
    // What a question works on; a null part: nothing is asked.
    struct TParts {
        CTrackList* tracks = nullptr;
        CSessionList* session = nullptr;
        CUndoMgr* undo = nullptr;
        // The owner of the message box.
        void* owner = nullptr;
    };
    // (silent, serial) of a question that waits.
    using TWarning = std::pair<bool, int>;

    explicit CTrackWarnings(CPreferences& prefs) : prefs_(prefs) {}

    // The track of serial decoded to silence (silent) or was cut short.
    // busy: a burn runs, or the Burn command's dialogs show.
    void OnWarning(bool silent, int serial, bool busy, const TParts& parts);
    // The questions that waited for the agreement, in the order they came;
    // forgotten here.
    std::vector<TWarning> TakeDeferred();

private:
    // The waiting question whose track comes first in the session; those
    // whose track has gone, and cut-short ones the user no longer wants,
    // are dropped.
    std::optional<TWarning> TakeFirstInTrackOrder(const TParts& parts);
    void Ask(bool silent, int serial, const TParts& parts);

    CPreferences& prefs_;
    std::vector<TWarning> deferred_;
    // Questions that came while one was open.
    std::vector<TWarning> waiting_;
    bool asking_ = false;
};
