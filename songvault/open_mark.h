#pragma once
// Names beside the store that carry the process that made them
// ("<store>.<kind>-<pid>-<n>"), and the open mark among them: each open of
// the store places one and a clean close removes it, so a mark whose process
// has ended tells the next open that a run ended without closing the store
// (killed, crashed, or the machine went down), and only then is the whole
// file checked.

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace songvault {

// A name for this process and this attempt: path + "." + kind + "-<pid>-<n>".
std::string OwnedName(const std::string& path, const char* kind);

// The process that made name as OwnedName(<store>, kind) for a store whose
// file is called storeName; 0 when name is not such a name.
pid_t OwnerOfName(std::string_view name, std::string_view storeName, const char* kind);

// The names in the store's folder made by OwnedName(path, kind) whose
// process no longer runs.
std::vector<std::string> NamesOfEndedProcesses(const std::string& path, const char* kind);

// The kind of the open marks.
inline constexpr const char* kOpenMarkKind = "open";

// Places this open's mark beside the store; its name, or "" when it could
// not be made (the open goes on: a run that ends unclean without one is
// still told by its write-ahead log).
std::string PlaceOpenMark(const std::string& path);
// Removes a mark (a clean close); nothing for "".
void RemoveOpenMark(const std::string& mark);

}  // namespace songvault
