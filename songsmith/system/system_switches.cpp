/*
 * Switches the AutoPlay command, the program's automatic-start entry and the restart request
 * through CRegKey keys under HKEY_LOCAL_MACHINE. Each operation opens its key afresh through
 * OpenKey and owns it in a unique_ptr for that call only. While AutoPlay is off, the old default
 * command is kept under kAutoPlayOldDefault. RestartWindows only writes the start entry that
 * RemoveAutoStartEntry later deletes.
 */
#include "songsmith/system/system_switches.h"

#include <unistd.h>

#include <climits>
#include <memory>
#include <string>

#include "filekit/log.h"
#include "filekit/reg_key.h"

namespace {

std::unique_ptr<CRegKey> OpenKey(const char* path, bool create) {
    CRegKey root(HKEY_LOCAL_MACHINE);
    // Only RestartWindows passes create, so the other operations do nothing when their key is
    // missing.
    return std::unique_ptr<CRegKey>(create ? root.CreateSubKey(path) : root.GetSubKey(path));
}

// A value's text; empty when missing or empty.
std::string KeyText(CRegKey& key, const char* name) {
    const char* text = key.GetKeyString(name);
    return text != nullptr ? text : "";
}

std::string ProgramPath() {
    char path[PATH_MAX] = {};
    // One byte is left unused because readlink does not terminate its output; the returned length
    // sets the string's size. A failure or a zero length falls back to the bare program name.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string("songsmith");
}

}  // namespace

void SetCDAutoPlayEnabled(bool enabled) {
    std::unique_ptr<CRegKey> key = OpenKey(kAutoPlayCommandRegPath, false);
    if (!key) return;
    if (enabled) {
        const std::string old = KeyText(*key, kAutoPlayOldDefault);
        // Nothing is kept, so the current default is left alone; a second enable therefore changes
        // nothing.
        if (old.empty()) return;
        if (key->SetKeyString(nullptr, old.c_str()) != 0) Log("Enabled Auto Play for CD");
        key->DeleteRegValue(kAutoPlayOldDefault);
        return;
    }
    const std::string current = KeyText(*key, nullptr);
    // An empty default means AutoPlay is already off. Returning here keeps a second disable from
    // overwriting the kept copy with empty text.
    if (current.empty()) return;
    // The && short-circuits, so the default is emptied only after the copy was written. The
    // command is never emptied without a kept copy.
    if (key->SetKeyString(kAutoPlayOldDefault, current.c_str()) != 0 && key->SetKeyString(nullptr, "") != 0) {
        Log("Disabled Auto Play for CD");
    }
}

void RemoveAutoStartEntry() {
    std::unique_ptr<CRegKey> key = OpenKey(kAutoStartRegPath, false);
    // A GetKeyType result of 0 is taken to mean the entry is absent.
    if (!key || key->GetKeyType(kAutoStartEntry, nullptr, nullptr) == 0) return;
    Log("Removing automatic launch reg item");
    key->DeleteRegValue(kAutoStartEntry);
}

std::int32_t RestartWindows(bool addStartEntry, const char* sessionFile) {
    Log("**** -> RESTART COMPUTER Request");
    if (addStartEntry) {
        std::string command = ProgramPath();
        // For example, /usr/bin/songsmith with session file a.tps gives "/usr/bin/songsmith
        // a.tps". No quoting is added, so a path containing blanks is written as it stands.
        if (sessionFile != nullptr && sessionFile[0] != '\0') command += std::string(" ") + sessionFile;
        if (std::unique_ptr<CRegKey> key = OpenKey(kAutoStartRegPath, true); key) {
            key->SetKeyString(kAutoStartEntry, command.c_str());
            Log("Adding automatic launch reg item.");
        }
    }
    // Restarting the computer is the user's business on this system.
    Log("RestartWindows: the computer is not restarted; the user restarts it when ready");
    // 0 reports that no restart took place.
    return 0;
}
