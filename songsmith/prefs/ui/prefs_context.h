#pragma once
// TPrefsContext: what the preferences pages work on, handed to the dialog
// that holds them.

#include <functional>

class CBurner;
class IMainFrame;
class CPreferences;
class IBurnerDrives;
class PLATTER_CPlatter;
class TITLEFETCH_CTitlefetch;

// What the pages work on. The drive library and the main window may be
// missing (the pages then leave out what needs them).
struct TPrefsContext {
    CPreferences& prefs;
    PLATTER_CPlatter* platter = nullptr;
    IMainFrame* mainWindow = nullptr;
    // The program's title lookup, which fetches the CDDB site lists; null
    // leaves the stored sites as they are.
    TITLEFETCH_CTitlefetch* titlefetch = nullptr;
    // Runs after the Remote Database page stored its site, so the lookup
    // can take the site chosen there.
    std::function<void()> siteApplied = nullptr;
    // The burn controller: its writer, the writer's drive settings and
    // whether a burn runs. Null leaves those out of the Burning CDs page.
    CBurner* burner = nullptr;
    // The drives the writer is chosen among, as the controller sees them;
    // null: the drive library's.
    IBurnerDrives* drives = nullptr;
    // What the Burning CDs page tells the rest of the program; each may be
    // empty. The session's converted files no longer match the settings,
    // so the next burn converts again:
    std::function<void()> conversionOutdated = nullptr;
    // The song player takes the loudness settings for the playing song:
    std::function<void()> refreshGain = nullptr;
    // The session list reckons and shows its totals again:
    std::function<void()> updateTotals = nullptr;
};

// Whether the CD writing engine in use is the Zent engine: the drive
// library's, else (without one) the stored choice.
bool ZentEngineInUse(const TPrefsContext& context);
