#pragma once
// The session list's reader of new songs' information: a song added to the
// session stands as a track that waits for it, while its file is read here
// on a thread of its own (through the song probe), one file at a time in
// the order asked, so that a song on a stalled disk holds neither the
// windows nor the list. Each result is told to the session list's window
// (WM_SESSION_SONGREAD), which takes the results. Other work that reads a
// song file for the list (the library import of an added song) runs here
// too, in its turn, so that it never holds the window either.
//
// The owner joins the thread when the reader goes. A read under way is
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
    // Reads the song at path for the track with serial.
    virtual void Read(int serial, const std::string& path) = 0;
    // Runs work on the reader's thread once what was asked before it is
    // done. Work that needs the window posts to it.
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

    explicit CSongInfoReader(std::chrono::milliseconds endWait = kEndWait);
    // Stops the thread after the request under way and joins it; a request
    // that outlasts the end wait is abandoned with the thread (see above).
    ~CSongInfoReader() override;
    CSongInfoReader(const CSongInfoReader&) = delete;
    CSongInfoReader& operator=(const CSongInfoReader&) = delete;

    // The thread starts with the first request.
    void Read(int serial, const std::string& path) override;
    void Run(std::function<void()> work) override;
    std::vector<TSongRead> TakeResults() override;
    bool WaitForResult(std::uint32_t ms) override;

private:
    struct TRequest {
        int serial = -1;
        std::string path;
        std::function<void()> work;  // set: work to run instead of a read
    };
    // What the thread works on: shared with it, so that a thread left to a
    // stalled read never touches a reader that is gone.
    struct TState {
        std::mutex lock;
        std::condition_variable changed;
        std::deque<TRequest> requests;
        std::vector<TSongRead> results;
        bool reading = false;  // the thread holds a request
        bool stop = false;
    };
    static void ThreadMain(const std::shared_ptr<TState>& state);
    void Ask(TRequest request);

    std::chrono::milliseconds endWait_;
    std::shared_ptr<TState> state_ = std::make_shared<TState>();
    std::thread thread_;
};
