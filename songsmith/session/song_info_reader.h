#pragma once
// The session list's reader of new songs' information: a song added to the
// session stands as a track that waits for it, while its file is read here
// off the window's thread (through the song probe), so that a song on a
// stalled disk holds neither the windows nor the list. Up to kThreads files
// are read at once, each on a thread of its own, so that a stalled read
// holds only its own song: the others, and songs added later, are read
// beside it. Each result is told to the session list's window
// (WM_SESSION_SONGREAD), which takes the results. Other work that reads a
// song file for the list (the library import of an added song) runs here
// too: after that song's read, on its thread, or, alone, on any thread.
//
// The owner joins the threads when the reader goes. A read under way is
// waited for a bounded time only: a disk that does not answer is left to
// its read, which may no longer post or keep anything, so that the program
// can end; work not begun is dropped.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "songsmith/session/song_entry.h"

// One song read for the session list.
struct TSongRead {
    int serial = -1;  // the track that waits for it
    CSongEntry song;  // its loaded flag 0 when the file could not be read
};

class ISongInfoReader {
public:
    virtual ~ISongInfoReader() = default;
    // Reads the song at path for the track with serial; then, when given,
    // runs after on the same thread once the result is there to take.
    virtual void Read(int serial, const std::string& path, std::function<void()> after) = 0;
    // Runs work off the window's thread. Work that needs the window posts to
    // it.
    virtual void Run(std::function<void()> work) = 0;
    // The results read since the last call, in the order read.
    virtual std::vector<TSongRead> TakeResults() = 0;
    // Waits until a result is there to take, or nothing is being read, or
    // ms passed; whether a result is there. (A session list without a pane
    // has no window to be told through.)
    virtual bool WaitForResult(std::uint32_t ms) = 0;
};

class CSongInfoReader final : public ISongInfoReader {
public:
    // How long the reader's end waits for a read under way.
    static constexpr std::chrono::milliseconds kEndWait{2000};
    // How many files are read at once: as many songs may stall together
    // before a song added after them waits.
    static constexpr int kThreads = 4;

    explicit CSongInfoReader(std::chrono::milliseconds endWait = kEndWait);
    // Stops the threads after the requests under way and joins them; a
    // request that outlasts the end wait is abandoned with its thread (see
    // above).
    ~CSongInfoReader() override;
    CSongInfoReader(const CSongInfoReader&) = delete;
    CSongInfoReader& operator=(const CSongInfoReader&) = delete;

    // A thread starts for a request that finds none free, up to kThreads.
    void Read(int serial, const std::string& path, std::function<void()> after) override;
    void Run(std::function<void()> work) override;
    std::vector<TSongRead> TakeResults() override;
    bool WaitForResult(std::uint32_t ms) override;

private:
    struct TRequest {
        int serial = -1;
        std::string path;  // empty: work alone, no read
        std::function<void()> after;
    };
    // What the threads work on: shared with them, so that a thread left to
    // a stalled read never touches a reader that is gone.
    struct TState {
        std::mutex lock;
        std::condition_variable changed;
        std::deque<TRequest> requests;
        std::vector<TSongRead> results;
        // Per thread: it holds a request.
        std::vector<bool> busy;
        int waiting = 0;  // threads waiting for a request
        bool stop = false;
        bool AnyBusy() const;
    };
    static void ThreadMain(const std::shared_ptr<TState>& state, std::size_t slot);
    // One request on the thread of slot, the lock not held.
    static void Serve(TState& state, TRequest& request);
    void Ask(TRequest request);

    std::chrono::milliseconds endWait_;
    std::shared_ptr<TState> state_ = std::make_shared<TState>();
    std::vector<std::thread> threads_;
};
