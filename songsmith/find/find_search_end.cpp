// The end of a Find page search and the library import after it.
#include "songsmith/find/find_search_end.h"

#include "filekit/log.h"
#include "songsmith/find/find_search.h"
#include "songsmith/prefs/preferences.h"
#include "songvault/songvault.h"

void CFindSearchEnd::SearchFinished(bool cancelled, bool failed) {
    // A feed that fails to start ends the search as a stop does: the end
    // runs once more, stopped.
    for (;;) {
        Log("CFindTab::WM_FIND_FINISHED - Start");
        if (!view_.IsSearching()) return;
        view_.ReleaseList();
        // The rows posted before the end are listed before it is shown; a
        // search the store failed lists what it found and goes no further.
        if (!cancelled || failed) view_.ListArrivedRows();
        if (cancelled || failed) {
            EndStopped();
            return;
        }
        if (prefs_.importAfterSearch == 0 || !library_.startLibraryImport) {
            Log("CFindTab::WM_FIND_FINISHED - Search finished, no import requested");
            view_.EndSearch();
            return;
        }
        if (StartImport()) return;
        cancelled = true;
    }
}

void CFindSearchEnd::EndStopped() {
    // A stop ends the list where it is: the rows still on their way are
    // not listed (they were found after the last rows the page showed).
    view_.StopListing();
    Log("CFindTab::WM_FIND_FINISHED - Search was cancelled.");
    Log("CFindTab::WM_FIND_FINISHED - Killing internal import thread");
    search_.KillImportThread();
    if (libraryImportStarted_ && library_.libraryImporting && library_.libraryImporting()) {
        Log("CFindTab::WM_FIND_FINISHED - Killing library import thread");
        if (SVTENG_CSongvault* store = view_.Store()) store->SetImporting(false);
        if (library_.stopLibraryImport) library_.stopLibraryImport();
    }
    libraryImportStarted_ = false;
    view_.EndSearch();
}

bool CFindSearchEnd::StartImport() {
    Log("CFindTab::WM_FIND_FINISHED - Search finished, requesting import now");
    view_.ShowImporting();
    if (library_.libraryImporting && library_.libraryImporting()) {
        // The running import is the user's own: the page joins it and
        // leaves it running when the search is stopped.
        Log("CFindTab::WM_FIND_FINISHED - Library import already in progress");
        libraryImportStarted_ = false;
        if (!search_.ImportFeedRunning()) {
            Log("CFindTab::WM_FIND_FINISHED - Internal import thread not running, starting it");
            if (!search_.StartImportFeed()) return false;
        }
        return true;
    }
    Log("CFindTab::WM_FIND_FINISHED - Starting library import");
    if (!search_.StartImportFeed()) return false;
    libraryImportStarted_ = true;
    library_.startLibraryImport();
    return true;
}

bool CFindSearchEnd::ImportFinished() {
    if (!view_.IsSearching()) return false;
    // What the import found before it ended still reaches the list: the
    // feed posts what it holds and ends, and the search ends once the page
    // has handled those rows (they are queued ahead of the end).
    search_.FinishImportFeed();
    libraryImportStarted_ = false;
    return true;
}
