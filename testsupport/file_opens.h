#pragma once
// Counts the opens of the files in one folder, as the kernel reports them
// (inotify): whatever opens a file, the program's own code or a library it
// calls, is counted, without the test having to know how it reads. The
// kernel queues each open as it happens, so after a call returns its opens
// are all there to count.

#include <sys/inotify.h>
#include <unistd.h>

#include <map>
#include <string>

namespace testsupport {

class CFileOpens {
public:
    explicit CFileOpens(const std::string& folder)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) watching_ = inotify_add_watch(fd_, folder.c_str(), IN_OPEN) >= 0;
    }
    ~CFileOpens() {
        if (fd_ >= 0) close(fd_);
    }
    CFileOpens(const CFileOpens&) = delete;
    CFileOpens& operator=(const CFileOpens&) = delete;

    // False when the system gave no watch.
    bool Watching() const { return watching_; }
    // The opens of the file of that name in the folder so far.
    int Count(const std::string& name) {
        Drain();
        const auto found = opens_.find(name);
        return found == opens_.end() ? 0 : found->second;
    }

private:
    void Drain() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = read(fd_, buffer, sizeof buffer);
            if (got <= 0) return;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_OPEN) != 0 && event->len > 0) ++opens_[event->name];
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int fd_;
    bool watching_ = false;
    std::map<std::string, int> opens_;
};

}  // namespace testsupport
