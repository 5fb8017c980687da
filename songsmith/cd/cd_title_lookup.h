#pragma once
// CCdTitleLookup: how a CD page names its tracks after it read a disc: from
// the local title cache, from a CDDB server (a search for the disc, a
// choice among several matches, then the chosen record) or from the user's
// own entries. It runs on the main thread; its two threads
// (cd_lookup_threads.h) only ask the server and post their answers, which
// the page hands to OnMessage. Boxes go through the UI services; the
// dialogs (choosing a match, editing the track tags, filling in a record's
// gaps) and the page's disc timer are the page's, asked of ICdLookupView.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "songsmith/base/app_message.h"
#include "songsmith/cd/cd_lookup_threads.h"
#include "songsmith/cd/cd_rows.h"
#include "titlefetch/cddb_records.h"
#include "titlefetch/disc_record.h"
#include "titlefetch/mv_list.h"

class CCdDisc;
class CDiscMatches;
class CPreferences;

// How the last lookup ended.
enum ECdLookupResult : int {
    kLookupNone = 0,
    kLookupFailed = 1,
    kLookupNoMatch = 2,  // no disc ID, or the server knows no match
    kLookupNoneChosen = 3,
    kLookupFetched = 4,
    kLookupFromCache = 5,
};

// The lookup phase (kept by the disc, which reads a new disc only while
// no lookup runs).
enum ECdLookupPhase : int {
    kPhaseIdle = 0,
    kPhaseSearching = 1,
    kPhaseFetching = 2,
    kPhaseDone = 3,
};

// What the lookup asks of the page's window.
class ICdLookupView {
public:
    virtual ~ICdLookupView() = default;
    // Where the threads post: the page's receiver (kNoReceiver before the
    // window exists).
    virtual TReceiverId Receiver() const = 0;
    // The window boxes belong to (null before it exists).
    virtual void* Owner() const = 0;
    // Starts (true) or stops the page's disc timer.
    virtual void RunDiscTimer(bool run) = 0;
    // The page rips: an answer arriving meanwhile is dropped.
    virtual bool Ripping() const = 0;
    // Select a Disc over the matches: 1 with the chosen match (its disc ID
    // 0: none of them), 2 cancelled, 0 closed.
    virtual int SelectDisc(const MvList<TITLEFETCH_TQResult*>& matches, TITLEFETCH_TQResult& chosen) = 0;
    // Edit CD Track Tag at row; true when the user saved.
    virtual bool EditTrackTags(int row) = 0;
    // Missing Tag Information over a fetched record, without its submit
    // part; the artist and album as typed, whole (the record keeps 255
    // bytes of each), which the rows take beside the record's copies.
    virtual TCdTypedTexts FillMissingTags(TITLEFETCH_TRResult& record) = 0;
};

class CCdTitleLookup {
public:
    // prefs may be null (no automatic lookup).
    CCdTitleLookup(CCdDisc& disc, const CPreferences* prefs, ICdLookupView& view);
    // Stops and joins the threads; their answers still queued free
    // themselves.
    ~CCdTitleLookup();
    CCdTitleLookup(const CCdTitleLookup&) = delete;
    CCdTitleLookup& operator=(const CCdTitleLookup&) = delete;

    // The end of reading a disc: the cache unless forced, else the server
    // when forced or the automatic lookup is on. True when Look Up is taken
    // care of here; false leaves it to the caller to enable.
    bool Decide(bool forced);
    // Look Up pressed: the last result is forgotten.
    void ClearResult() { result_ = kLookupNone; }
    // WM_RDB_GOTDISCINFO, WM_RDB_GOTALBUMRECORD and WM_RDB_STATUS; 1 when
    // the message was one of them.
    std::intptr_t OnMessage(TAppMessage& message);
    // Hand entry from row: the Edit CD Track Tag dialog, then the rows'
    // titles go into the cache.
    void OnEdit(int row);
    // Ends the lookup's threads (a rip starts, the page goes).
    void Stop();

    int Result() const { return result_; }
    std::uint32_t ChosenDiscId() const { return chosenId_; }
    const TITLEFETCH_TQResult& ChosenMatch() const { return chosen_; }
    // A box or dialog of the lookup is open (its event loop runs the disc
    // timer meanwhile).
    bool InDialog() const { return dialogs_ > 0; }

private:
    // Counts the lookup's open boxes and dialogs for its lifetime.
    class CDialogScope {
    public:
        explicit CDialogScope(CCdTitleLookup& lookup);
        ~CDialogScope();
        CDialogScope(const CDialogScope&) = delete;
        CDialogScope& operator=(const CDialogScope&) = delete;

    private:
        CCdTitleLookup& lookup_;
    };
    // A message box of the lookup, counted as a dialog.
    std::int32_t Ask(const char* key, std::uint32_t flags, const std::string& title);
    // Before an answer is applied or a match read, and after a box or
    // dialog: the disc in the drive is no longer the one this lookup was
    // made for (another came in, or none is left). The lookup ends without
    // applying anything, and the disc now in the drive (read as a new disc
    // when the page had not seen it yet) gets the lookup it was kept from.
    bool DiscChangedMeanwhile();
    // The log line of a lookup whose result is dropped for another disc.
    void LogDropped() const;
    void OnSearchAnswer(int code, std::unique_ptr<CDiscMatches> matches);
    void OnRecordAnswer(int code, std::unique_ptr<CAppPayload> payload);
    // A failed step: its status and box titled titleKey, by code.
    void ReportFailure(int code, std::uint32_t lastError, const char* titleKey);
    void GetRDBRecord();
    void SetRDBTrackInfo();
    // The rows' titles into the cache under the disc's ID.
    void WriteCache();
    bool FromCache();
    bool StartSearch();
    bool Ripping() const { return view_.Ripping(); }
    void RunDiscTimer(bool run);

    CCdDisc& disc_;
    const CPreferences* prefs_;
    ICdLookupView& view_;
    int result_ = kLookupNone;
    std::unique_ptr<CDiscMatches> matches_;
    TITLEFETCH_TQResult chosen_;
    std::uint32_t chosenId_ = 0;
    // Tells this lookup's messages from those of one it replaced.
    std::intptr_t serial_ = 0;
    // The disc this lookup was made for; its result applies to no other.
    std::uint32_t lookupDiscId_ = 0;
    int dialogs_ = 0;
    // The artist and album typed in Missing Tag Information for the record
    // the rows are made of next.
    TCdTypedTexts missingTyped_;
    // Answers that arrived while a box or dialog was open, posted again
    // once it closed.
    std::vector<TAppMessage> held_;
    CCdLookupThreads threads_;
};
