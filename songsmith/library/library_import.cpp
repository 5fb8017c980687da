/*
 * Runs the library import on its own idle-priority thread and feeds the song store the folders to
 * search. Start marks the import as running and launches Run. Run copies the import settings out
 * of the preferences under their lock. On a first run (no known song folders) it probes the music
 * folder and the pattern-matched folders below each searched root, and records those that hold
 * songs. It then turns the known folders into favourites and asks the store to search the
 * favourites, the desktop, the local roots and the network roots, in that order, each walk
 * skipping the exclusions and the favourites already searched. running_ is shared with Stop, which
 * clears it from the main thread so that every loop in Run breaks at its next check; Run clears it
 * and importing_ together before posting WM_IMPORT_FINISHED.
 */
#include "songsmith/library/library_import.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "filekit/log.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/library/import_roots.h"
#include "songsmith/base/library_links.h"
#include "songsmith/prefs/preferences.h"
#include "songvault/import_types.h"
#include "songvault/songvault.h"
#include "utilities/shell_folders.h"

namespace {

// Depth of a known folder's search.
constexpr std::int32_t kFavoriteDepth = 32;

// Adds a trailing '/' unless one is there, so "/home/a" becomes "/home/a/", and an empty path
// becomes "/".
std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// A folder record of path (cut to the record) with its two numbers.
TMvPath MakePath(const std::string& path, std::int32_t depth, std::int32_t number) {
    TMvPath record{};
    // Copies at most sizeof path - 1 characters, so a longer path is cut; the value-initialised
    // record keeps the rest zero, so the path always ends in '\0'.
    path.copy(record.path, sizeof record.path - 1);
    record.depth = depth;
    record.number = number;
    return record;
}

// The import yields to every other thread of the machine.
void LowerPriority() {
    sched_param param{};
    // When SCHED_IDLE is refused, the thread falls back to nice 19, set on its own thread id from
    // gettid.
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
}

std::uint32_t ModificationTime(const char* path) {
    struct stat info {};
    // 0 when stat fails; the time is cut to 32 bits.
    return stat(path, &info) == 0 ? static_cast<std::uint32_t>(info.st_mtime) : 0;
}

}  // namespace

std::uint32_t BuildImportFlags(const CPreferences& prefs) {
    // Each minimum is a 4-bit index.
    auto minimum = [](int index) { return static_cast<std::uint32_t>(index) & 0xF; };
    std::uint32_t flags = 0;
    // A kind left unticked adds neither its bit nor its minimum. Each minimum is masked to 4 bits,
    // so a stored index of 18 is sent as 2.
    if (prefs.ImportMp3 != 0) flags |= SVT_IMPORT_MP3 | minimum(prefs.ImportMinMp3) << SVT_IMPORT_MIN_MP3_SHIFT;
    if (prefs.ImportWav != 0) flags |= SVT_IMPORT_WAV | minimum(prefs.ImportMinWav) << SVT_IMPORT_MIN_WAV_SHIFT;
    if (prefs.ImportWma != 0) flags |= SVT_IMPORT_WMA | minimum(prefs.ImportMinWma) << SVT_IMPORT_MIN_WMA_SHIFT;
    return flags;
}

CLibraryImport::CLibraryImport(CPreferences& prefs, SVTENG_CSongvault& store)
    : home(HomeFolder()), prefs_(prefs), store_(store) {}

// Stop joins a running thread, so the lambda that captures this never outlives the object.
CLibraryImport::~CLibraryImport() { Stop(); }

bool CLibraryImport::IsImporting() const {
    std::lock_guard guard(lock_);
    return importing_;
}

bool CLibraryImport::Start(TReceiverId page) {
    // A thread that has ended but was not joined yet goes first.
    Join();
    // The import counts as running from here, so that a stop that comes
    // before the thread's first step still holds.
    {
        std::lock_guard guard(lock_);
        importing_ = true;
        // Set under the lock together with importing_, so IsImporting and Running agree from here
        // on.
        running_.store(true);
    }
    try {
        // The test switch goes down the same path as a real std::thread start failure.
        if (failThreadStartForTesting) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        thread_ = std::thread([this, page] { Run(page); });
    } catch (const std::system_error&) {
        Log("CLibraryTab::Import - Failed to launch import thread!");
        std::lock_guard guard(lock_);
        // Both flags are cleared, so IsImporting reports false after a failed start.
        importing_ = false;
        running_.store(false);
        return false;
    }
    Log("CLibraryTab::Import - Import started successfully");
    return true;
}

// running_ is cleared before anything else, so Run's loops stop at their next check. This returns
// false only when no thread is joinable; a thread that ended but was not joined is still joined
// here, and true is returned.
bool CLibraryImport::Stop() {
    running_.store(false);
    if (!thread_.joinable()) return false;
    Log("CLibraryTab::KillImportThread - Killing library import process");
    // Clears the store's importing state, which Run set before its searches.
    store_.SetImporting(false);
    Log("CLibraryTab::KillImportThread - Starting wait loop...");
    // The main thread now waits for the idle thread: it gets a normal
    // share of the processor to reach its end, however busy the machine is.
    sched_param normal{};
    pthread_setschedparam(thread_.native_handle(), SCHED_OTHER, &normal);
    thread_.join();
    Log("CLibraryTab::KillImportThread - Wait loop done.");
    return true;
}

void CLibraryImport::Join() {
    if (thread_.joinable()) thread_.join();
}

void CLibraryImport::Run(TReceiverId page) {
    LowerPriority();
    Log("CLibraryTab::ImportWorkerThread - Start");

    MvList<TMvPath> exclusions;
    MvList<TMvPath> favorites;
    // The settings are read once under the lock; changes made to the preferences later do not
    // reach this import.
    prefs_.Lock();
    const std::uint32_t flags = BuildImportFlags(prefs_);
    const bool searchFavorites = prefs_.ImportFavorites != 0;
    const bool searchDesktop = prefs_.ImportDesktop != 0;
    const bool searchRest = prefs_.ImportRest != 0;
    const bool searchNetwork = prefs_.ImportNetwork != 0;
    exclusions.Reserve(prefs_.ImportExcludeDirs.count);
    for (const TExcludeDir& excluded : prefs_.ImportExcludeDirs)
        exclusions.Append(MakePath(WithSlash(excluded.path), excluded.number, excluded.value));
    // No known song folders means this is a first run.
    const bool firstRun = prefs_.MusicDirectories.Count() == 0;
    prefs_.Unlock();
    LogFmt("CLibraryTab::ImportWorkerThread - Importing formats: %s%s%s  Flags = %08x",
           (flags & SVT_IMPORT_MP3) != 0 ? "MP3 " : "", (flags & SVT_IMPORT_WAV) != 0 ? "WAV " : "",
           (flags & SVT_IMPORT_WMA) != 0 ? "WMA" : "", flags);

    const std::vector<TImportRoot> roots = ListImportRoots(home);
    // Local roots are always searched; network roots only when the network search is on.
    auto searched = [&](const TImportRoot& root) {
        const EImportRootUse use = ImportRootUse(root.kind);
        return use == EImportRootUse::kLocal || (use == EImportRootUse::kNetwork && searchNetwork);
    };

    // A folder found to hold songs is recorded with its time.
    auto recordIfSongs = [&](const char* path, const TSVT_ImportStackEntry& entry) {
        // Folders whose entry reports no song kinds are not recorded.
        if ((entry.kinds & SVT_IMPORT_KINDS) == 0) return;
        prefs_.Lock();
        prefs_.MusicDirectories.UpdateOrAdd(path, ModificationTime(path), 0, 1);
        prefs_.Unlock();
    };
    // A folder and its sub-folders, the two levels the first run looks at.
    auto lookAt = [&](const std::string& folder) {
        TSVT_ImportStackEntry* entry = nullptr;
        // A failed verification, or one that gives back no entry, skips the folder and its
        // sub-folders.
        if (!store_.VerifyImportFolder(folder.c_str(), &exclusions, &entry) || entry == nullptr) return;
        recordIfSongs(folder.c_str(), *entry);
        for (const TMvPath& sub : entry->folders) {
            if (!Running()) break;
            TSVT_ImportStackEntry* subEntry = nullptr;
            if (store_.VerifyImportFolder(sub.path, &exclusions, &subEntry) && subEntry != nullptr)
                recordIfSongs(sub.path, *subEntry);
            // Each sub-entry is handed back before the next is asked for; the parent entry is
            // handed back last, because the loop walks its folder list.
            store_.DeallocStackEntry(subEntry);
        }
        store_.DeallocStackEntry(entry);
    };

    bool result = true;
    if (firstRun) {
        Log("CLibraryTab::ImportWorkerThread - Initial import, setting up favored directories:");
        // The music folder is looked at before any root.
        if (char music[MAX_PATH] = {}; GetMyMusicPath(music, sizeof music, false)) lookAt(WithSlash(music));
        for (const TImportRoot& root : roots) {
            if (!Running()) break;
            if (!searched(root)) continue;
            // Running is checked at each level, so a stop ends the search within one folder.
            for (std::string_view pattern : ImportFolderPatterns()) {
                if (!Running()) break;
                for (const std::string& folder : MatchingFolders(root.path, pattern)) {
                    if (!Running()) break;
                    lookAt(folder);
                }
            }
        }
    }
    if (Running()) {
        Log("CLibraryTab::ImportWorkerThread - Converting known sound dirs into favorite directories.");
        prefs_.Lock();
        // Read only: the list keeps its quick look-ups for the folders the
        // walk reports.
        const CLastDirList& known = prefs_.MusicDirectories;
        favorites.Reserve(known.Count());
        for (int i = 0; i < known.Count(); ++i) {
            const _lastDirList* folder = known.Index(i);
            // Every known folder becomes a favourite searched to depth 32, keeping its number.
            favorites.Append(MakePath(WithSlash(folder->path), kFavoriteDepth, folder->number));
        }
        prefs_.Unlock();
        Log("CLibraryTab::ImportWorkerThread - Favored directories:");
        int index = 0;
        for (const TMvPath& favorite : favorites) LogFmt("   %d. %s", index++, favorite.path);

        // Stop may have cleared running_ after the check above but before this call, so its
        // SetImporting(false) would come too early; the check below undoes the true.
        store_.SetImporting(true);
        // A stop that came during the set-up still holds.
        if (!Running()) store_.SetImporting(false);
    }

    if (Running()) {
        if (searchFavorites) {
            Log("CLibraryTab::ImportWorkerThread - Searching favorites");
            // A failed favourites search leaves result false, which skips the desktop and root
            // walks.
            result = store_.ImportFavorites(LibraryPostTarget(page), flags, &favorites, &exclusions);
            if (!result) Log("CLibraryTab::ImportWorkerThread - ImportFavorites returned false");
        }
    }
    // The later walks skip the excluded folders and the favourites searched
    // already; favourites that were not searched are left to them.
    MvList<TMvPath> skipList;
    // The skip list holds the exclusions in reverse order, then, when the favourites were
    // searched, the favourites.
    skipList.Reserve(exclusions.count + (searchFavorites ? favorites.count : 0));
    for (int i = exclusions.count - 1; i >= 0; --i) skipList.Append(exclusions.items[i]);
    if (searchFavorites)
        for (const TMvPath& favorite : favorites) skipList.Append(favorite);

    if (result && Running() && searchDesktop) {
        char desktop[MAX_PATH] = {};
        // When the desktop path cannot be got, the walk is skipped and result stays as it was.
        if (GetSpecialFolderPath(desktop, sizeof desktop, kShellFolderDesktop, false)) {
            result = store_.ImportAllFolders(LibraryPostTarget(page), flags, WithSlash(desktop).c_str(), &skipList,
                                             SVT_IMPORT_ANY_DEPTH);
            if (!result) Log("CLibraryTab::ImportWorkerThread - Importing from desktop returned false");
        }
    }
    // A root of the other use, or one not marked to walk, is logged and skipped. A failed walk
    // clears running_, which ends this walk and also the network walk after it. The lambda returns
    // whether the import still runs.
    auto walkRoots = [&](EImportRootUse use) {
        for (const TImportRoot& root : roots) {
            if (ImportRootUse(root.kind) != use || !root.walk) {
                LogFmt("CLibraryTab::ImportWorkerThread - Skipping drive %s", root.path.c_str());
                continue;
            }
            if (!Running()) return false;
            LogFmt("CLibraryTab::ImportWorkerThread - Calling ImportAllFolders on %s", root.path.c_str());
            if (!store_.ImportAllFolders(LibraryPostTarget(page), flags, root.path.c_str(), &skipList,
                                         SVT_IMPORT_ANY_DEPTH)) {
                Log("CLibraryTab::ImportWorkerThread - ImportAllFolders returned false");
                running_.store(false);
            }
        }
        return Running();
    };
    // With searchRest off, result stays true, so the network walk can still run.
    if (result && Running() && searchRest) {
        result = walkRoots(EImportRootUse::kLocal);
        if (!result) Log("CLibraryTab::ImportWorkerThread - Importing from computer returned false");
    }
    if (result && Running() && searchNetwork) walkRoots(EImportRootUse::kNetwork);

    {
        // Both flags are cleared before the post, so the page sees IsImporting false when
        // WM_IMPORT_FINISHED arrives and can Join.
        std::lock_guard guard(lock_);
        running_.store(false);
        importing_ = false;
    }
    Log("CLibraryTab::ImportWorkerThread - Posting WM_IMPORT_FINISHED");
    // Posted on every end: finished, stopped or failed.
    PostAppMessage(page, TAppMessage{WM_IMPORT_FINISHED, 0, 0, nullptr});
    Log("CLibraryTab::ImportWorkerThread - Import worker thread ending");
}
