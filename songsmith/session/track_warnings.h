#pragma once
// The questions about a session track that decoded to silence or was cut
// short: asked only once the user has accepted the agreement (those that
// come before wait for it), never during a burn or the Burn command's
// dialogs, and about a cut-short track only while the user wants them (the
// question's "do not ask again" box). Yes removes the track as one undo
// step; a silent track's sound is closed either way, being of no use to
// play or burn. Main thread only.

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
    CPreferences& prefs_;
    std::vector<TWarning> deferred_;
};
