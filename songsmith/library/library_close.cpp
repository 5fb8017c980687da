// The song library saved and closed at the program's end.
#include "songsmith/library/library_close.h"

#include <cstdio>
#include <string>

#include "filekit/log.h"
#include "songsmith/base/ui_services.h"
#include "songsmith/prefs/preferences.h"
#include "songvault/songvault.h"

// The loop repeats until Shutdown succeeds at prefs.LibraryPath or the user gives up. kRetry
// simply tries the same folder again.
bool CloseSongLibrary(SVTENG_CSongvault& library, CPreferences& prefs, void* owner,
                      const std::function<ELibrarySaveAnswer()>& askSaveFailed) {
    const std::string previous = prefs.LibraryPath;
    while (!library.Shutdown(prefs.LibraryPath)) {
        const ELibrarySaveAnswer answer = askSaveFailed();
        if (answer == ELibrarySaveAnswer::kNewFolder) {
            std::string folder = GetUiServices().ChooseFolder(owner, "LibTab_SaveDBMsg", prefs.LibraryPath);
            // A cancelled chooser (empty folder) retries the unchanged path and, on failure, asks
            // again.
            if (folder.empty()) continue;
            if (folder.back() != '/') folder += '/';
            // snprintf cuts a folder longer than LibraryPath to fit, keeping it terminated.
            std::snprintf(prefs.LibraryPath, sizeof prefs.LibraryPath, "%s", folder.c_str());
        } else if (answer != ELibrarySaveAnswer::kRetry) {
            // Given up: the library stays where it was, unsaved.
            std::snprintf(prefs.LibraryPath, sizeof prefs.LibraryPath, "%s", previous.c_str());
            Log("The song library was not saved");
            return false;
        }
    }
    return true;
}
