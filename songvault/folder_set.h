#pragma once
// A set of folders that answers whether a folder is one of them or lies
// below one in a few look-ups, whatever the set's size: the folder's own
// path and each of its parents' paths are looked for, rather than every
// folder of the set compared in turn. A walk asks this for every folder it
// meets, with thousands of known folders to leave out.

#include <string>
#include <string_view>
#include <vector>

#include "songvault/records.h"
#include "titlefetch/mv_list.h"

namespace songvault {

class CFolderSet {
public:
    CFolderSet() = default;
    // These folders; a path without its trailing '/' is read as if it had
    // one, so "/a/b" never covers "/a/bc/". Empty paths name no folder and
    // are left out.
    explicit CFolderSet(std::vector<std::string> folders);
    // The list's folders, the same way; null gives an empty set.
    explicit CFolderSet(const MvList<TMvPath>* list);

    // Whether folder (ending in '/') is one of the set's folders or lies
    // below one. Paths compare byte for byte.
    bool Covers(std::string_view folder) const;
    bool Empty() const { return folders_.empty(); }

private:
    // Sorted, each ending in '/'.
    std::vector<std::string> folders_;
};

}  // namespace songvault
