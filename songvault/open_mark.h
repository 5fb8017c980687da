#pragma once
// Names beside the store that carry the process that made them and the boot
// it ran in ("<store>.<kind>-<pid>-<n>.<boot>"), and the open mark among
// them: each open of the store places one and a clean close removes it, so a
// mark whose process has ended tells the next open that a run ended without
// closing the store (killed, crashed, or the machine went down), and only
// then is the whole file checked. A process id names a process only within
// one boot: after a restart the same number may belong to anything, so a
// name from another boot is always one whose process has ended.

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace songvault {

// A name for this process and this attempt: path + "." + kind +
// "-<pid>-<n>" + "." + this boot's id (left out where the system gives
// none).
std::string OwnedName(const std::string& path, const char* kind);

// Whether name was made as OwnedName(<store>, kind) for a store whose file
// is called storeName by a process that still runs: this boot's (or, for a
// name that names no boot, any boot's) process of that id.
bool OwnerRuns(std::string_view name, std::string_view storeName, const char* kind);

// The names in the store's folder made by OwnedName(path, kind) whose
// process no longer runs (or ran in an earlier boot).
std::vector<std::string> NamesOfEndedProcesses(const std::string& path, const char* kind);

// The id of the boot the machine runs (the kernel's boot_id without its
// dashes); empty where there is none.
const std::string& ThisBootId();

// The kind of the open marks.
inline constexpr const char* kOpenMarkKind = "open";

// Places this open's mark beside the store; its name, or "" when it could
// not be made (the open goes on: a run that ends unclean without one is
// still told by its write-ahead log).
std::string PlaceOpenMark(const std::string& path);
// Removes a mark (a clean close); nothing for "".
void RemoveOpenMark(const std::string& mark);

}  // namespace songvault
