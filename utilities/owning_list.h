#pragma once
// The list code that the string list and the recent-folder list share: an
// ordered list that owns its items and frees them when they are removed or
// the list goes away.
//
// The items sit in one array of pointers, so that item i is found at once:
// callers walk the lists by index, and a list of a few thousand folders
// walked by index through linked nodes costs the square of its length.

#include <memory>
#include <vector>

template <class T>
class COwningList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    // Removes and frees item i; nothing past the end.
    void DeleteIndex(int i) {
        if (i < 0 || i >= Count()) return;
        Removing(*items_[static_cast<std::size_t>(i)]);
        items_.erase(items_.begin() + i);
    }
    void DeleteAll() {
        items_.clear();
        Cleared();
    }

protected:
    using Items = std::vector<std::unique_ptr<T>>;

    COwningList() = default;
    ~COwningList() = default;
    COwningList(const COwningList&) = delete;
    COwningList& operator=(const COwningList&) = delete;

    // Item i, or null outside the list.
    T* Item(int i) const {
        if (i < 0 || i >= Count()) return nullptr;
        return items_[static_cast<std::size_t>(i)].get();
    }
    // Told before DeleteIndex frees an item and after DeleteAll, for a list
    // that keeps an index of its items.
    virtual void Removing(const T& item) { (void)item; }
    virtual void Cleared() {}

    Items items_;
};
