/*
 * Tests CLastDirList's descending order by unsigned number, records changed through handed-out
 * pointers, case-sensitive paths, and the 260-byte path limit. It also runs a long random run
 * against CPlainDirList, a model that looks at every record on each call. The list must match that
 * model after every step, however it finds records and places. FakeClock, installed with
 * SetClockForTesting, gives MoveOrAddToTop the time stored in g_now.
 */
#include "utilities/last_dir_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/last_error.h"
#include "utilities/errors.h"

namespace {

std::vector<std::string> Paths(const CLastDirList& list) {
    std::vector<std::string> out;
    // Because list is a const reference, the const Index is called, so reading the paths hands out
    // no pointer through which they could change.
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.Index(i)->path);
    return out;
}

std::uint32_t g_now = 0;
std::uint32_t FakeClock() { return g_now; }

}  // namespace

TEST(LastDirList, KeepsDescendingNumberOrder) {
    CLastDirList list;
    EXPECT_EQ(list.Add("/five", 5, 0, 0), 1);
    EXPECT_EQ(list.Add("/nine", 9, 0, 0), 1);
    EXPECT_EQ(list.Add("/seven", 7, 0, 0), 1);
    // "/seven again" ties with "/seven" at 7 and goes after it, since Add inserts before the first
    // smaller number only.
    EXPECT_EQ(list.Add("/seven again", 7, 0, 0), 1);
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/nine", "/seven", "/seven again", "/five"}));

    EXPECT_EQ(list.UpdateOrAdd("/five", 10, 3, 0), 1);
    EXPECT_EQ(Paths(list).back(), "/five") << "without resort the record stays in place";
    EXPECT_EQ(list.Index(3)->number, 10);
    EXPECT_EQ(list.Index(3)->value, 3);
    list.UpdateOrAdd("/five", 10, 3, 1);
    EXPECT_EQ(Paths(list).front(), "/five");
    // 8 falls between "/nine" (9) and "/seven" (7), so "/new" lands third.
    list.UpdateOrAdd("/new", 8, 2, 1);
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/five", "/nine", "/new", "/seven", "/seven again"}));

    // Index(4) is "/seven again"; its number becomes 100 through the pointer. The list is not
    // reordered until Sort moves it first, and the other records keep their order.
    list.Index(4)->number = 100;
    EXPECT_EQ(list.Sort(), 1);
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/seven again", "/five", "/nine", "/new", "/seven"}));

    // AddPtr takes ownership of this new record, so the test never deletes it.
    auto* record = new _lastDirList{};
    std::snprintf(record->path, sizeof record->path, "%s", "/mine");
    record->number = 9;
    EXPECT_EQ(list.AddPtr(record, 1), 1);
    // The order is 100, 10, 9, 9, 8, 7, and the new 9 goes after "/nine" at index 2, so it lands
    // at index 3.
    EXPECT_EQ(list.Index(3), record) << "after the records numbered 9";
    EXPECT_EQ(list.AddPtr(nullptr, 1), 0);

    EXPECT_EQ(list.ContainsDir("/nine"), list.Index(2));
    list.DeletePath("/nine");
    EXPECT_EQ(list.ContainsDir("/nine"), nullptr);
    list.DeleteIndex(0);
    // Five records, less "/nine" and the first one, leaves 4.
    EXPECT_EQ(list.Count(), 4);
    list.DeleteAll();
    EXPECT_EQ(list.Count(), 0);
}

TEST(LastDirList, MoveOrAddToTopKeepsTheValue) {
    CLastDirList list;
    list.SetClockForTesting(FakeClock);
    g_now = 1000;
    list.Add("/a", 500, 7, 0);
    list.Add("/b", 400, 8, 0);
    // "/b" moves ahead of "/a" with number 1000 from the clock, keeping its value 8.
    EXPECT_EQ(list.MoveOrAddToTop("/b"), 1);
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/b", "/a"}));
    EXPECT_EQ(list.Index(0)->value, 8);
    EXPECT_EQ(list.Index(0)->number, 1000);
    EXPECT_EQ(list.MoveOrAddToTop("/c"), 1);
    EXPECT_EQ(list.Index(0)->value, CLastDirList::kNewFolderValue);
    EXPECT_EQ(list.Count(), 3);
}

TEST(LastDirList, PathsDifferingInCaseAreDifferentFolders) {
    CLastDirList list;
    list.SetClockForTesting(FakeClock);
    g_now = 50;
    list.Add("/Music", 10, 1, 0);
    EXPECT_EQ(list.ContainsDir("/music"), nullptr);
    // "/MUSIC" is a new path to the list, so it is added with 20, which is placed ahead of
    // "/Music" at 10.
    list.UpdateOrAdd("/MUSIC", 20, 2, 1);
    // "/music" is new again, gets number 50 and is put first, even though 50 is smaller than the
    // other numbers.
    list.MoveOrAddToTop("/music");
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/music", "/MUSIC", "/Music"}));
    list.DeletePath("/MUSIC");
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/music", "/Music"}));
    EXPECT_EQ(list.Index(1)->value, 1) << "the first folder was never touched";
}

TEST(LastDirList, TimesPast2038StayNewest) {
    // 2038-01-19 03:14:07 UTC is the last second a signed 32-bit count holds.
    constexpr std::uint32_t kBefore = 0x7FFFFFF0;
    constexpr std::uint32_t kAfter = 0x80000010;
    // Above both kBefore and kAfter when compared unsigned.
    constexpr std::uint32_t kYear2100 = 4102444800u;
    CLastDirList list;
    list.SetClockForTesting(FakeClock);
    g_now = kBefore;
    list.MoveOrAddToTop("/old");
    g_now = kAfter;
    list.MoveOrAddToTop("/new");
    list.Add("/2100", kYear2100, 0, 0);
    list.Add("/1999", 915148800u, 0, 0);
    list.Add("/2037", kBefore - 100, 0, 0);
    // Compared unsigned, kAfter (0x80000010) ranks above kBefore (0x7FFFFFF0). Read as signed, it
    // would have sorted below every other record here.
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/2100", "/new", "/old", "/2037", "/1999"}));
    EXPECT_EQ(static_cast<std::uint32_t>(list.Index(1)->number), kAfter)
        << "stored in the signed 32-bit field, read back as unsigned";
    // kAfter + 1 puts "/old" just above "/new" (kAfter), at index 1.
    list.UpdateOrAdd("/old", kAfter + 1, 0, 1);
    EXPECT_EQ(Paths(list)[1], "/old");
    // Index(4) is "/1999"; it gets kAfter + 5 and Sort puts it second, below only kYear2100.
    list.Index(4)->number = static_cast<std::int32_t>(kAfter + 5);
    list.Sort();
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/2100", "/1999", "/old", "/new", "/2037"}));
}

TEST(LastDirList, RefusesPathsTheRecordCannotHold) {
    CLastDirList list;
    // 259 characters plus the terminator fill the 260-byte path exactly; 260 characters leave no
    // room for the terminator.
    const std::string fits(259, 'a');
    const std::string tooLong(260, 'a');
    EXPECT_EQ(list.Add(fits.c_str(), 1, 0, 0), 1);
    // Cleared first so the check below sees the error set by this Add.
    SetLastError(0);
    EXPECT_EQ(list.Add(tooLong.c_str(), 1, 0, 0), 0);
    EXPECT_EQ(GetLastError(), UTILITIES_ERR_PATH_TOO_LONG);
    EXPECT_EQ(list.MoveOrAddToTop(tooLong.c_str()), 0);
    EXPECT_EQ(list.UpdateOrAdd(tooLong.c_str(), 1, 0, 0), 0);
    EXPECT_EQ(list.Add(nullptr, 1, 0, 0), 0);
    // Every refused call left the list as it was, holding only the path that fits.
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Index(0)->path, fits);
}

namespace {

// The list's rules read plainly, every record looked at each time: what the
// list must match however it finds its records and their places.
struct TPlainRecord {
    std::string path;
    std::uint32_t number;
    int value;
};

class CPlainDirList {
public:
    std::vector<TPlainRecord> records;

    // Goes before the first smaller number, so ties keep their arrival order, as in Add.
    void Insert(TPlainRecord record) {
        const auto before = std::find_if(records.begin(), records.end(),
                                         [&](const TPlainRecord& r) { return r.number < record.number; });
        records.insert(before, std::move(record));
    }
    std::vector<TPlainRecord>::iterator Find(const std::string& path) {
        return std::find_if(records.begin(), records.end(), [&](const TPlainRecord& r) { return r.path == path; });
    }
    void UpdateOrAdd(const std::string& path, std::uint32_t number, int value, bool resort) {
        const auto found = Find(path);
        if (found == records.end()) return Insert({path, number, value});
        found->number = number;
        found->value = value;
        if (!resort) return;
        TPlainRecord record = *found;
        records.erase(found);
        Insert(record);
    }
    // Always first, whatever its number, as MoveOrAddToTop behaves.
    void MoveOrAddToTop(const std::string& path, std::uint32_t now) {
        const auto found = Find(path);
        const int value = found != records.end() ? found->value : CLastDirList::kNewFolderValue;
        if (found != records.end()) records.erase(found);
        records.insert(records.begin(), {path, now, value});
    }
};

std::vector<std::string> Described(const CLastDirList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) {
        const _lastDirList* record = list.Index(i);
        // The number is cast to unsigned so that it prints like the model's uint32_t.
        out.push_back(std::string(record->path) + " " + std::to_string(static_cast<std::uint32_t>(record->number)) +
                      " " + std::to_string(record->value));
    }
    return out;
}

std::vector<std::string> Described(const CPlainDirList& list) {
    std::vector<std::string> out;
    for (const TPlainRecord& r : list.records)
        out.push_back(r.path + " " + std::to_string(r.number) + " " + std::to_string(r.value));
    return out;
}

}  // namespace

TEST(LastDirList, EveryCallLeavesWhatTheRuleReadPlainlyLeaves) {
    // Few paths and few numbers, so that paths repeat (Add and AddPtr list
    // a path twice) and numbers tie; every way a record can come, go, move
    // or be changed through a pointer, in a long random run.
    CLastDirList list;
    CPlainDirList plain;
    list.SetClockForTesting(FakeClock);
    std::mt19937 random(114);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 5000; ++step) {
        const std::string path = "/music/" + std::to_string(pick(40));
        // Twelve numbers, multiples of 0x15000000, so ties are common. From 7 × 0x15000000 =
        // 0x93000000 upward the top bit is set, which tests unsigned comparison.
        const std::uint32_t number = static_cast<std::uint32_t>(pick(12)) * 0x15000000u;
        const int value = pick(1000);
        switch (pick(10)) {
            case 0:
                list.Add(path.c_str(), number, value, 0);
                plain.Insert({path, number, value});
                break;
            case 1: {
                auto* record = new _lastDirList{};
                std::snprintf(record->path, sizeof record->path, "%s", path.c_str());
                record->number = static_cast<std::int32_t>(number);
                record->value = value;
                const bool sorted = pick(2) == 0;
                list.AddPtr(record, sorted ? 1 : 0);
                // On an empty model, Insert and push_back give the same result.
                if (sorted && !plain.records.empty()) plain.Insert({path, number, value});
                else plain.records.push_back({path, number, value});
                break;
            }
            case 2:
            case 3:
            case 4: {
                const bool resort = pick(4) != 0;
                list.UpdateOrAdd(path.c_str(), number, value, resort ? 1 : 0);
                plain.UpdateOrAdd(path, number, value, resort);
                break;
            }
            case 5:
                // The clock reads the step's number, so a record can go first with a smaller
                // number than the one after it. This leaves the list out of order for later sorted
                // inserts to deal with.
                g_now = number;
                list.MoveOrAddToTop(path.c_str());
                plain.MoveOrAddToTop(path, number);
                break;
            case 6:
                list.DeletePath(path.c_str());
                if (const auto found = plain.Find(path); found != plain.records.end()) plain.records.erase(found);
                break;
            case 7:
                if (!plain.records.empty()) {
                    const int i = pick(static_cast<int>(plain.records.size()));
                    // Index i is valid for the list too: after every step both hold the same
                    // number of records.
                    list.DeleteIndex(i);
                    plain.records.erase(plain.records.begin() + i);
                }
                break;
            case 8:
                // A record changed through its pointer: its number, or its
                // path (then found under the new one).
                if (!plain.records.empty()) {
                    const int i = pick(static_cast<int>(plain.records.size()));
                    // The non-const Index hands out a pointer, so the list can no longer rely on
                    // its order or on where a path is found.
                    _lastDirList* record = list.Index(i);
                    if (pick(2) == 0) {
                        record->number = static_cast<std::int32_t>(number);
                        plain.records[static_cast<std::size_t>(i)].number = number;
                    } else {
                        std::snprintf(record->path, sizeof record->path, "%s", path.c_str());
                        plain.records[static_cast<std::size_t>(i)].path = path;
                    }
                }
                break;
            // Case 9: a rare Sort, matched by a stable sort in the model; otherwise, rarely,
            // DeleteAll. Most often nothing happens.
            default:
                if (pick(20) == 0) {
                    list.Sort();
                    std::stable_sort(plain.records.begin(), plain.records.end(),
                                     [](const TPlainRecord& a, const TPlainRecord& b) { return a.number > b.number; });
                } else if (pick(50) == 0) {
                    list.DeleteAll();
                    plain.records.clear();
                }
                break;
        }
        ASSERT_EQ(Described(list), Described(plain)) << "step " << step;
        // Handing out a record's pointer makes the list find its records
        // afresh: only now and then, so the quick ways are tried too.
        if (step % 16 != 0) continue;
        // Reading through the const view hands out no pointer, so the index is not reset by this
        // check itself.
        const CLastDirList& view = list;
        const auto found = plain.Find(path);
        // ContainsDir returns a changeable pointer, so after this check the list finds its records
        // afresh.
        const _lastDirList* record = list.ContainsDir(path.c_str());
        ASSERT_EQ(record == nullptr, found == plain.records.end()) << "step " << step;
        if (record != nullptr) {
            // The record found must be the model's first record with that path, and at the same
            // place.
            ASSERT_EQ(record, view.Index(static_cast<int>(found - plain.records.begin())));
        }
    }
}
