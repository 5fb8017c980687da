#pragma once
// The session list's reader of new songs' information: a song added to the
// session stands as a track that waits for it, while its file is read here
// on a thread of its own (through the song probe), one file at a time in
// the order asked, so that a song on a stalled disk holds neither the
// windows nor the list. Each result is told to the session list's window
// (WM_SESSION_SONGREAD), which takes the results.
//
// The owner joins the thread when the reader goes; a read under way ends
// first, however long its disk takes.

#include <condition_variable>
#include <cstdint>
#include <deque>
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
    // The results read since the last call, in the order read.
    virtual std::vector<TSongRead> TakeResults() = 0;
    // Waits until a result is there to take, or nothing is being read, or
    // ms passed; whether a result is there. (A session list without a pane
    // has no window to be told through.)
    virtual bool WaitForResult(std::uint32_t ms) = 0;
};

class CSongInfoReader final : public ISongInfoReader {
public:
    CSongInfoReader() = default;
    // Stops the thread after the read under way and joins it.
    ~CSongInfoReader() override;
    CSongInfoReader(const CSongInfoReader&) = delete;
    CSongInfoReader& operator=(const CSongInfoReader&) = delete;

    // The thread starts with the first request.
    void Read(int serial, const std::string& path) override;
    std::vector<TSongRead> TakeResults() override;
    bool WaitForResult(std::uint32_t ms) override;

private:
    void ThreadMain();

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::pair<int, std::string>> requests_;
    std::vector<TSongRead> results_;
    bool reading_ = false;  // the thread holds a request
    bool stop_ = false;
    std::thread thread_;
};
