#pragma once
// The end of a Find page search, and the import that may follow it: a
// stopped search ends at once (and stops the library import the page
// started for it); a finished one ends unless the user asked to import
// after searching, in which case the library import runs (or is joined,
// when one already runs) with the page's import feed adding the imported
// songs that match, and the search ends with the import. When the feed
// cannot start, the search ends as a stopped one does. The page shows each
// step through IFindSearchEndView. Main thread only.

#include <functional>

class CFindSearch;
class CPreferences;
class SVTENG_CSongvault;

// The Library page's import as the Find page reaches it; bound by the
// program (and tests).
struct TFindLibraryImport {
    // Whether it runs, start, stop (and wait).
    std::function<bool()> libraryImporting;
    std::function<void()> startLibraryImport;
    std::function<void()> stopLibraryImport;
};

// What the end of a search asks of the page.
class IFindSearchEndView {
public:
    virtual ~IFindSearchEndView() = default;
    virtual bool IsSearching() const = 0;
    // The list held back for a new search's first page is drawn.
    virtual void ReleaseList() = 0;
    // The rows posted before the end are listed.
    virtual void ListArrivedRows() = 0;
    // A stop: the rows still on their way are passed over.
    virtual void StopListing() = 0;
    // The search's end shown: its count, the Find button, the box.
    virtual void EndSearch() = 0;
    // The status says the import runs (and the list, when empty, says why).
    virtual void ShowImporting() = 0;
    // The song store (null: none).
    virtual SVTENG_CSongvault* Store() const = 0;
};

class CFindSearchEnd {
public:
    CFindSearchEnd(CFindSearch& search, const TFindLibraryImport& library, const CPreferences& prefs,
                   IFindSearchEndView& view)
        : search_(search), library_(library), prefs_(prefs), view_(view) {}

    // The search worker ended (cancelled: it was stopped).
    // failed: the store could not answer; the search ends as a stopped one
    // does, with the rows it found listed.
    void SearchFinished(bool cancelled, bool failed = false);
    // The library's import ended: the feed ends once it has posted what it
    // holds. True when the page ends the search after listing those rows.
    bool ImportFinished();

private:
    // A stopped search ends now.
    void EndStopped();
    // The import after a finished search; false when its feed could not
    // start.
    bool StartImport();

    CFindSearch& search_;
    const TFindLibraryImport& library_;
    const CPreferences& prefs_;
    IFindSearchEndView& view_;
    // The page started the running library import (and so stops it).
    bool libraryImportStarted_ = false;
};
