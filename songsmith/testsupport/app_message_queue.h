#pragma once
// CAppMessageQueue: the program's poster in a test without windows. What is
// posted to its one receiver is queued, from any thread, and the test takes
// it on its own thread, in order, as the receiver's window would; posts to
// any other receiver are refused. Installed for its lifetime.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "songsmith/base/app_message.h"
#include "testsupport/hang_limit.h"

namespace testsupport {

class CAppMessageQueue final : public IAppMessagePoster {
public:
    explicit CAppMessageQueue(TReceiverId receiver) : receiver_(receiver) { SetAppMessagePoster(this); }
    ~CAppMessageQueue() override { SetAppMessagePoster(nullptr); }
    CAppMessageQueue(const CAppMessageQueue&) = delete;
    CAppMessageQueue& operator=(const CAppMessageQueue&) = delete;

    bool Post(TReceiverId receiver, TAppMessage message) override {
        if (receiver != receiver_) return false;
        std::lock_guard<std::mutex> hold(lock_);
        queue_.push_back(std::move(message));
        changed_.notify_all();
        return true;
    }
    std::intptr_t Send(TReceiverId, TAppMessage) override { return 0; }
    // The next message; none when none came within the hang limit.
    std::optional<TAppMessage> Next() {
        std::unique_lock<std::mutex> hold(lock_);
        if (!changed_.wait_for(hold, kHangLimit, [this] { return !queue_.empty(); })) return std::nullopt;
        TAppMessage message = std::move(queue_.front());
        queue_.pop_front();
        return message;
    }

    // Drops what is queued: the messages of a sender that has gone.
    void Clear() {
        std::lock_guard<std::mutex> hold(lock_);
        queue_.clear();
    }

private:
    const TReceiverId receiver_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<TAppMessage> queue_;
};

}  // namespace testsupport
