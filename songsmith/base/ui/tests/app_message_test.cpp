// The program's messages: posted from any thread to receivers by id, kept in
// order per sender, payloads freed exactly once whatever becomes of them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "songsmith/base/ui/app_message_router.h"
#include "songsmith/base/app_messages.h"

namespace {

// Counts its destruction, so a test sees every payload freed once.
struct TTracker {
    explicit TTracker(std::atomic<int>* freed) : freed(freed) {}
    ~TTracker() { freed->fetch_add(1); }
    std::atomic<int>* freed;
};

// The sender goes into wParam and the sequence into lParam, which is how RecordingReceiver reads
// them back.
TAppMessage TrackedMessage(std::uintptr_t sender, std::intptr_t sequence, std::atomic<int>* freed) {
    return MakeAppMessage(WM_FIND_FOUNDSONG, sender, sequence, std::make_unique<TTracker>(freed));
}

// What one receiver got: the sequence numbers of each sender in arrival order.
using TArrivals = std::map<std::uintptr_t, std::vector<std::intptr_t>>;

std::unique_ptr<CAppMessageReceiver> RecordingReceiver(TArrivals& arrivals) {
    // The handler writes into arrivals by reference, so the map must outlive the receiver.
    return std::make_unique<CAppMessageReceiver>([&arrivals](TAppMessage& message) {
        arrivals[message.wParam].push_back(message.lParam);
        return 0;
    });
}

TEST(AppMessageTest, TenThreadsPostingToTwoReceiversKeepTheirOrderAndFreeEachPayloadOnce) {
    constexpr int kThreads = 10;
    constexpr int kPerThread = 300;
    std::atomic<int> freed{0};
    TArrivals arrivals[2];
    std::unique_ptr<CAppMessageReceiver> receivers[2] = {RecordingReceiver(arrivals[0]),
                                                         RecordingReceiver(arrivals[1])};
    // The ids are taken before the threads start, because posting goes by id rather than through
    // the receiver object.
    const TReceiverId ids[2] = {receivers[0]->Id(), receivers[1]->Id()};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Even sequences go to receiver 0 and odd ones to receiver 1, so each receiver
                // sees every sender's numbers with gaps of 2.
                EXPECT_TRUE(PostAppMessage(ids[i % 2], TrackedMessage(t, i, &freed)));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Handlers run only when this thread processes the posted events, so all 3000 deliveries
    // happen here, after every poster has finished.
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(freed.load(), kThreads * kPerThread);
    for (int r = 0; r < 2; ++r) {
        // Every one of the 10 senders must appear in each receiver's map.
        ASSERT_EQ(arrivals[r].size(), static_cast<std::size_t>(kThreads));
        for (const auto& [sender, sequence] : arrivals[r]) {
            std::vector<std::intptr_t> expected;
            // Receiver 1, for instance, expects 1, 3, … 299, which is 150 numbers per sender in
            // posting order.
            for (int i = r; i < kPerThread; i += 2) expected.push_back(i);
            EXPECT_EQ(sequence, expected) << "receiver " << r << ", sender " << sender;
        }
    }
}

TEST(AppMessageTest, AReceiverThatDiesWithMessagesQueuedFreesThemAndRefusesLaterPosts) {
    constexpr int kThreads = 10;
    std::atomic<int> freed{0};
    std::atomic<int> posted{0};
    std::atomic<int> refused{0};
    std::atomic<bool> stop{false};
    TArrivals arrivals;
    auto doomed = RecordingReceiver(arrivals);
    TArrivals keptArrivals;
    auto kept = RecordingReceiver(keptArrivals);
    const TReceiverId doomedId = doomed->Id();
    const TReceiverId keptId = kept->Id();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread keeps posting until stop is set and it has made at least 50 posts, so
            // posting overlaps the receiver's destruction.
            for (int i = 0; !stop.load() || i < 50; ++i) {
                const bool accepted =
                    PostAppMessage(i % 2 == 0 ? doomedId : keptId, TrackedMessage(t, i, &freed));
                (accepted ? posted : refused).fetch_add(1);
            }
        });
    }
    // The receiver goes while the threads are still posting to it.
    while (posted.load() < 500) std::this_thread::yield();
    doomed.reset();
    while (refused.load() == 0) std::this_thread::yield();
    stop = true;
    for (std::thread& thread : threads) thread.join();
    QCoreApplication::sendPostedEvents();

    EXPECT_TRUE(arrivals.empty()) << "a dead receiver's handler ran";
    // Accepted messages queued for the dead receiver and the refused ones are all freed, each
    // once, without the handler running.
    EXPECT_EQ(freed.load(), posted.load() + refused.load());
    EXPECT_FALSE(PostAppMessage(doomedId, TrackedMessage(0, 0, &freed)));
    // A refused post still frees its payload.
    EXPECT_EQ(freed.load(), posted.load() + refused.load() + 1);
}

TEST(AppMessageTest, SendAnswersAtOnceOnTheReceiversThreadAndZeroForAGoneReceiver) {
    std::vector<std::uint32_t> handled;
    auto receiver = std::make_unique<CAppMessageReceiver>([&](TAppMessage& message) {
        handled.push_back(message.number);
        return static_cast<std::intptr_t>(message.wParam * 2);
    });
    const TReceiverId id = receiver->Id();
    // Send runs the handler right away and returns its result: wParam 21 gives 42, with no event
    // processing needed.
    EXPECT_EQ(CAppMessageRouter::Instance().Send(id, TAppMessage{WM_SESSION_DIRTY, 21, 0, nullptr}),
              42);
    EXPECT_EQ(handled, std::vector<std::uint32_t>{WM_SESSION_DIRTY});
    receiver.reset();
    EXPECT_EQ(CAppMessageRouter::Instance().Send(id, TAppMessage{WM_SESSION_DIRTY, 21, 0, nullptr}),
              0);
    // kNoReceiver is never accepted.
    EXPECT_FALSE(PostAppMessage(kNoReceiver, TAppMessage{WM_SESSION_DIRTY, 1, 0, nullptr}));
}

}  // namespace
