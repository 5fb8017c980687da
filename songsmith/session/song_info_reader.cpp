#include "songsmith/session/song_info_reader.h"

#include <chrono>

#include "songsmith/base/app_message.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/base/app_windows.h"
#include "songsmith/session/song_probe.h"

CSongInfoReader::~CSongInfoReader() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
}

void CSongInfoReader::Read(int serial, const std::string& path) {
    std::lock_guard<std::mutex> hold(lock_);
    requests_.emplace_back(serial, path);
    if (!thread_.joinable()) thread_ = std::thread(&CSongInfoReader::ThreadMain, this);
    changed_.notify_all();
}

std::vector<TSongRead> CSongInfoReader::TakeResults() {
    std::lock_guard<std::mutex> hold(lock_);
    return std::exchange(results_, {});
}

bool CSongInfoReader::WaitForResult(std::uint32_t ms) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait_for(hold, std::chrono::milliseconds(ms),
                      [this] { return !results_.empty() || (requests_.empty() && !reading_); });
    return !results_.empty();
}

void CSongInfoReader::ThreadMain() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(hold, [this] { return stop_ || !requests_.empty(); });
        if (stop_) return;
        TSongRead read;
        read.serial = requests_.front().first;
        const std::string path = std::move(requests_.front().second);
        requests_.pop_front();
        reading_ = true;
        hold.unlock();
        // The file is read without the lock: the list may ask for more, or
        // take what is done, while a disk stalls.
        ProbeSong(path.c_str(), read.song);
        hold.lock();
        results_.push_back(std::move(read));
        reading_ = false;
        changed_.notify_all();
        hold.unlock();
        PostToAppWindow(EAppWindow::kSessionList, TAppMessage{WM_SESSION_SONGREAD, 0, 0, nullptr});
        hold.lock();
    }
}
