#pragma once
// CPreferenceAutosave: keeps the stored preferences up with the members
// while the program runs, so that a run that ends without its shut-down
// (killed, crashed, the power gone) loses no setting changed in it.
//
// The thread that owns the preferences calls Check every kCheckIntervalMs
// (the program does from its event loop): it takes an image of the values
// and, when the image differs from the last one handed on, hands it to the
// saver, a thread of this object's, which writes it into the store; closing
// the key saves the store's file (temporary file, sync, rename). So a
// setting is on disk well within a second of its change, the owning thread
// never waits for the disk, and images that come while one is being written
// replace each other: a flurry of changes costs at most one write per check.
//
// Members are read only by Check, on the owning thread, as Save reads them.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/registry_store.h"
#include "songsmith/prefs/preference_image.h"

class CPreferences;

class CPreferenceAutosave {
public:
    // Four checks a second: a change is handed on within a quarter of a
    // second, and an unchanged check costs one image of some 150 values.
    static constexpr int kCheckIntervalMs = 250;

    CPreferenceAutosave(CPreferences& prefs, HKEY root) : prefs_(prefs), root_(root) {}
    // Stop.
    ~CPreferenceAutosave();
    CPreferenceAutosave(const CPreferenceAutosave&) = delete;
    CPreferenceAutosave& operator=(const CPreferenceAutosave&) = delete;

    // Takes the image later checks compare with (the values now, as loaded)
    // and starts the saver. A saver that cannot start leaves the writes to
    // Check's caller; false then.
    bool Start();
    // Hands the values on when they changed since the last image handed on;
    // whether they did. Without a saver (not started, or stopped) the
    // values are written on the calling thread.
    bool Check();
    // Writes what is still handed on, then ends and joins the saver.
    void Stop();

    // Images the saver wrote so far.
    std::uint64_t Writes() const;
    // Waits until every image handed on so far is written.
    void WaitWritten() const;

private:
    void Run();

    CPreferences& prefs_;
    const HKEY root_;
    // The last image handed on (owning thread only).
    TPreferenceImage last_;

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::optional<TPreferenceImage> pending_;
    bool stopping_ = false;
    std::uint64_t handed_ = 0;   // generation of the last image handed on
    std::uint64_t written_ = 0;  // generation of the last image written
    std::uint64_t writes_ = 0;
    std::thread saver_;
};
