#include "songsmith/session/song_info_reader.h"

#include <chrono>

#include "songsmith/base/app_message.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/base/app_windows.h"
#include "songsmith/session/song_probe.h"

CSongInfoReader::CSongInfoReader(std::chrono::milliseconds endWait) : endWait_(endWait) {}

CSongInfoReader::~CSongInfoReader() {
    bool idle = false;
    {
        std::unique_lock<std::mutex> hold(state_->lock);
        state_->stop = true;
        // Work not begun is dropped: nothing starts at the program's end.
        state_->requests.clear();
        state_->changed.notify_all();
        idle = state_->changed.wait_for(hold, endWait_, [this] { return !state_->reading; });
    }
    if (!thread_.joinable()) return;
    if (idle) {
        thread_.join();
        return;
    }
    // A disk that does not answer keeps its read: the thread is left to it
    // (it holds the shared state and ends once the read returns), so that
    // the program can end.
    thread_.detach();
}

void CSongInfoReader::Ask(TRequest request) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->requests.push_back(std::move(request));
    if (!thread_.joinable()) thread_ = std::thread(&CSongInfoReader::ThreadMain, state_);
    state_->changed.notify_all();
}

void CSongInfoReader::Read(int serial, const std::string& path) { Ask(TRequest{serial, path, nullptr}); }

void CSongInfoReader::Run(std::function<void()> work) { Ask(TRequest{-1, std::string(), std::move(work)}); }

std::vector<TSongRead> CSongInfoReader::TakeResults() {
    std::lock_guard<std::mutex> hold(state_->lock);
    return std::exchange(state_->results, {});
}

bool CSongInfoReader::WaitForResult(std::uint32_t ms) {
    std::unique_lock<std::mutex> hold(state_->lock);
    state_->changed.wait_for(hold, std::chrono::milliseconds(ms), [this] {
        return !state_->results.empty() || (state_->requests.empty() && !state_->reading);
    });
    return !state_->results.empty();
}

void CSongInfoReader::ThreadMain(const std::shared_ptr<TState>& shared) {
    // The thread's own hold on the state: the reader may go while a read
    // stalls.
    const std::shared_ptr<TState> state = shared;
    std::unique_lock<std::mutex> hold(state->lock);
    for (;;) {
        state->changed.wait(hold, [&state] { return state->stop || !state->requests.empty(); });
        if (state->stop) return;
        TRequest request = std::move(state->requests.front());
        state->requests.pop_front();
        state->reading = true;
        hold.unlock();
        // The file is read without the lock: the list may ask for more, or
        // take what is done, while a disk stalls.
        TSongRead read;
        read.serial = request.serial;
        if (request.work)
            request.work();
        else
            ProbeSong(request.path.c_str(), read.song);
        hold.lock();
        state->reading = false;
        state->changed.notify_all();
        // A reader that went while the disk stalled wants nothing more.
        if (state->stop) return;
        if (request.work) continue;
        state->results.push_back(std::move(read));
        state->changed.notify_all();
        hold.unlock();
        PostToAppWindow(EAppWindow::kSessionList, TAppMessage{WM_SESSION_SONGREAD, 0, 0, nullptr});
        hold.lock();
    }
}
