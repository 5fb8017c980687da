#include "songsmith/session/song_info_reader.h"

#include <algorithm>
#include <chrono>

#include "songsmith/base/app_message.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/base/app_windows.h"
#include "songsmith/session/song_probe.h"

bool CSongInfoReader::TState::AnyBusy() const {
    return std::find(busy.begin(), busy.end(), true) != busy.end();
}

CSongInfoReader::CSongInfoReader(std::chrono::milliseconds endWait) : endWait_(endWait) {}

CSongInfoReader::~CSongInfoReader() {
    std::vector<bool> busy;
    {
        std::unique_lock<std::mutex> hold(state_->lock);
        state_->stop = true;
        // Work not begun is dropped: nothing starts at the program's end.
        state_->requests.clear();
        state_->changed.notify_all();
        state_->changed.wait_for(hold, endWait_, [this] { return !state_->AnyBusy(); });
        busy = state_->busy;
    }
    for (std::size_t slot = 0; slot < threads_.size(); ++slot) {
        // A disk that does not answer keeps its read: the thread is left to
        // it (it holds the shared state and ends once the read returns), so
        // that the program can end. The others end at once.
        if (busy[slot])
            threads_[slot].detach();
        else
            threads_[slot].join();
    }
}

void CSongInfoReader::Ask(TRequest request) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->requests.push_back(std::move(request));
    // The waiting threads take as many requests; one more starts for a
    // request none of them will take.
    if (static_cast<std::size_t>(state_->waiting) < state_->requests.size() &&
        threads_.size() < static_cast<std::size_t>(kThreads)) {
        state_->busy.push_back(false);
        threads_.emplace_back(&CSongInfoReader::ThreadMain, state_, threads_.size());
    }
    state_->changed.notify_all();
}

void CSongInfoReader::Read(int serial, const std::string& path, std::function<void()> after) {
    Ask(TRequest{serial, path, std::move(after)});
}

void CSongInfoReader::Run(std::function<void()> work) { Ask(TRequest{-1, std::string(), std::move(work)}); }

std::vector<TSongRead> CSongInfoReader::TakeResults() {
    std::lock_guard<std::mutex> hold(state_->lock);
    return std::exchange(state_->results, {});
}

bool CSongInfoReader::WaitForResult(std::uint32_t ms) {
    std::unique_lock<std::mutex> hold(state_->lock);
    state_->changed.wait_for(hold, std::chrono::milliseconds(ms), [this] {
        return !state_->results.empty() || (state_->requests.empty() && !state_->AnyBusy());
    });
    return !state_->results.empty();
}

void CSongInfoReader::Serve(TState& state, TRequest& request) {
    if (request.path.empty()) {
        if (request.after) request.after();
        return;
    }
    // The file is read without the lock: the list may ask for more, or take
    // what is done, while a disk stalls.
    TSongRead read;
    read.serial = request.serial;
    ProbeSong(request.path.c_str(), read.song);
    {
        std::lock_guard<std::mutex> hold(state.lock);
        // A reader that went while the disk stalled wants nothing more.
        if (state.stop) return;
        state.results.push_back(std::move(read));
        state.changed.notify_all();
    }
    PostToAppWindow(EAppWindow::kSessionList, TAppMessage{WM_SESSION_SONGREAD, 0, 0, nullptr});
    if (request.after) request.after();
}

void CSongInfoReader::ThreadMain(const std::shared_ptr<TState>& shared, std::size_t slot) {
    // The thread's own hold on the state: the reader may go while a read
    // stalls.
    const std::shared_ptr<TState> state = shared;
    std::unique_lock<std::mutex> hold(state->lock);
    for (;;) {
        ++state->waiting;
        state->changed.wait(hold, [&state] { return state->stop || !state->requests.empty(); });
        --state->waiting;
        if (state->stop) return;
        TRequest request = std::move(state->requests.front());
        state->requests.pop_front();
        state->busy[slot] = true;
        hold.unlock();
        Serve(*state, request);
        hold.lock();
        state->busy[slot] = false;
        state->changed.notify_all();
        if (state->stop) return;
    }
}
