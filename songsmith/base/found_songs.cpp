/*
 * Gathers found records per receiver in one process-wide map under a single mutex, so import
 * threads can add while the receiving window takes them. AddFoundRecord tells the caller to post a
 * wake only for the first record since the last take. TakeFoundRecords clears that flag, so each
 * take reopens the next wake, and DropFoundRecords forgets a receiver.
 */
#include "songsmith/base/found_songs.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace {

struct TGathered {
    std::deque<TFoundRecord> records;
    // A wake was posted that the receiver has not answered by taking.
    bool wakePosted = false;
};

struct TFound {
    std::mutex lock;
    std::unordered_map<TReceiverId, TGathered> byReceiver;
};

TFound& Found() {
    static TFound found;
    return found;
}

}  // namespace

bool AddFoundRecord(TReceiverId receiver, TFoundRecord record) {
    TFound& found = Found();
    std::lock_guard guard(found.lock);
    TGathered& gathered = found.byReceiver[receiver];
    gathered.records.push_back(std::move(record));
    // A wake is already pending; the receiver will take this record with the others, so no second
    // post is needed.
    if (gathered.wakePosted) return false;
    gathered.wakePosted = true;
    return true;
}

void TakeFoundRecords(TReceiverId receiver, std::deque<TFoundRecord>& into) {
    std::deque<TFoundRecord> taken;
    {
        TFound& found = Found();
        std::lock_guard guard(found.lock);
        const auto entry = found.byReceiver.find(receiver);
        if (entry == found.byReceiver.end()) return;
        taken.swap(entry->second.records);
        entry->second.wakePosted = false;
    }
    // An empty destination takes the whole deque by swap; otherwise the records are appended in
    // order after what into already holds.
    if (into.empty()) {
        into.swap(taken);
        return;
    }
    for (TFoundRecord& record : taken) into.push_back(std::move(record));
}

bool FoundRecordsWaiting(TReceiverId receiver) {
    TFound& found = Found();
    std::lock_guard guard(found.lock);
    const auto entry = found.byReceiver.find(receiver);
    return entry != found.byReceiver.end() && !entry->second.records.empty();
}

void DropFoundRecords(TReceiverId receiver) {
    TGathered dropped;
    {
        TFound& found = Found();
        std::lock_guard guard(found.lock);
        const auto entry = found.byReceiver.find(receiver);
        if (entry == found.byReceiver.end()) return;
        dropped = std::move(entry->second);
        found.byReceiver.erase(entry);
    }
    // The records are freed outside the lock.
}
