#include "utilities/last_dir_list.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <new>

#include "platform/last_error.h"
#include "utilities/errors.h"

namespace {

std::uint32_t Key(const _lastDirList& record) { return static_cast<std::uint32_t>(record.number); }

// A zeroed record holding the path, or null (last error set).
std::unique_ptr<_lastDirList> MakeRecord(const char* path, std::uint32_t number, int value) {
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::size_t len = std::strlen(path);
    if (len >= sizeof(_lastDirList::path)) {
        // A cut path would name another folder; refuse it instead.
        SetLastError(UTILITIES_ERR_PATH_TOO_LONG);
        return nullptr;
    }
    std::unique_ptr<_lastDirList> record(new (std::nothrow) _lastDirList{});
    if (!record) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::memcpy(record->path, path, len + 1);
    record->number = static_cast<std::int32_t>(number);
    record->value = value;
    return record;
}

std::uint32_t SystemSeconds() { return static_cast<std::uint32_t>(std::time(nullptr)); }

}  // namespace

bool CLastDirList::InOrder() {
    if (!inOrder_) {
        inOrder_ = std::is_sorted(items_.begin(), items_.end(),
                                  [](const auto& a, const auto& b) { return Key(*a) > Key(*b); });
    }
    return inOrder_;
}

void CLastDirList::InsertSorted(std::unique_ptr<_lastDirList> record) {
    const std::uint32_t key = Key(*record);
    const auto smaller = [key](const auto& item) { return Key(*item) < key; };
    // In order, the first smaller record is where the larger-or-equal ones
    // end; otherwise it is looked for from the front, as the rule says.
    const auto before = InOrder() ? std::partition_point(items_.begin(), items_.end(), std::not_fn(smaller))
                                  : std::find_if(items_.begin(), items_.end(), smaller);
    items_.insert(before, std::move(record));
}

void CLastDirList::Listed(_lastDirList& record) {
    if (!indexValid_) return;
    // Of two records of one path the first in the list is the one found;
    // which that is the next look-up works out afresh.
    if (!firstOfPath_.emplace(record.path, &record).second) indexValid_ = false;
}

void CLastDirList::Removing(const _lastDirList& record) {
    if (!indexValid_) return;
    if (sharedPaths_) {
        indexValid_ = false;
        return;
    }
    firstOfPath_.erase(record.path);
}

void CLastDirList::Cleared() {
    firstOfPath_.clear();
    indexValid_ = true;
    sharedPaths_ = false;
    inOrder_ = true;
}

void CLastDirList::RebuildIndex() {
    firstOfPath_.clear();
    firstOfPath_.reserve(items_.size());
    sharedPaths_ = false;
    for (const auto& item : items_)
        if (!firstOfPath_.emplace(item->path, item.get()).second) sharedPaths_ = true;
    indexValid_ = true;
}

void CLastDirList::HandedOut() {
    indexValid_ = false;
    inOrder_ = false;
}

_lastDirList* CLastDirList::Find(const char* path) {
    if (path == nullptr) return nullptr;
    if (!indexValid_) RebuildIndex();
    // Linux folder names differ by case: "/Music" and "/music" are two folders.
    const auto found = firstOfPath_.find(path);
    return found != firstOfPath_.end() ? found->second : nullptr;
}

std::size_t CLastDirList::PlaceOf(const _lastDirList* record) const {
    const auto it =
        std::find_if(items_.begin(), items_.end(), [record](const auto& item) { return item.get() == record; });
    return static_cast<std::size_t>(it - items_.begin());
}

void CLastDirList::Erase(std::size_t place) {
    Removing(*items_[place]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(place));
}

int CLastDirList::Add(const char* path, std::uint32_t number, int value, int extra) {
    (void)extra;
    auto record = MakeRecord(path, number, value);
    if (!record) return 0;
    _lastDirList& added = *record;
    InsertSorted(std::move(record));
    Listed(added);
    return 1;
}

int CLastDirList::AddPtr(_lastDirList* record, int sorted) {
    if (record == nullptr) return 0;
    std::unique_ptr<_lastDirList> owned(record);
    owned->path[sizeof(owned->path) - 1] = '\0';  // never read past the field
    if (sorted && !items_.empty()) {
        InsertSorted(std::move(owned));
    } else {
        inOrder_ = inOrder_ && (items_.empty() || Key(*items_.back()) >= Key(*record));
        items_.push_back(std::move(owned));
    }
    Listed(*record);
    return 1;
}

int CLastDirList::UpdateOrAdd(const char* path, std::uint32_t number, int value, int resort) {
    _lastDirList* found = Find(path);
    if (found == nullptr) return Add(path, number, value, resort);
    found->number = static_cast<std::int32_t>(number);
    found->value = value;
    const std::size_t place = PlaceOf(found);
    if (resort) {
        // A record moved past another of its path is no longer the first.
        if (sharedPaths_) indexValid_ = false;
        auto record = std::move(items_[place]);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(place));
        InsertSorted(std::move(record));
    } else if (inOrder_) {
        // In place: still in order when it fits between its neighbours.
        const bool fitsAbove = place == 0 || Key(*items_[place - 1]) >= number;
        const bool fitsBelow = place + 1 == items_.size() || number >= Key(*items_[place + 1]);
        inOrder_ = fitsAbove && fitsBelow;
    }
    return 1;
}

int CLastDirList::MoveOrAddToTop(const char* path) {
    _lastDirList* old = Find(path);
    const int value = old != nullptr ? old->value : kNewFolderValue;
    auto record = MakeRecord(path, clock_ != nullptr ? clock_() : SystemSeconds(), value);
    if (!record) return 0;
    if (old != nullptr) Erase(PlaceOf(old));
    inOrder_ = inOrder_ && (items_.empty() || Key(*record) >= Key(*items_.front()));
    _lastDirList& added = *record;
    items_.insert(items_.begin(), std::move(record));
    Listed(added);
    return 1;
}

void CLastDirList::DeletePath(const char* path) {
    if (const _lastDirList* found = Find(path)) Erase(PlaceOf(found));
}

_lastDirList* CLastDirList::ContainsDir(const char* path) {
    _lastDirList* found = Find(path);
    if (found != nullptr) HandedOut();
    return found;
}

_lastDirList* CLastDirList::Index(int i) {
    _lastDirList* record = Item(i);
    if (record != nullptr) HandedOut();
    return record;
}

int CLastDirList::Sort() {
    // stable_sort keeps equal numbers in their order, as inserting each
    // record by the rule of Add does.
    std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) { return Key(*a) > Key(*b); });
    inOrder_ = true;
    // Of two records of one path, the other may come first now.
    if (sharedPaths_) indexValid_ = false;
    return 1;
}

