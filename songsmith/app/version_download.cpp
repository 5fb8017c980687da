/*
 * Fetches the version file on one worker thread: Worker opens the transfer through the session,
 * waits until it ends or Cancel clears run_, then keeps or discards the file and parses a kept,
 * open one into result_. The main thread watches only started_ and done_. done_ is stored last, so
 * Result() is whole once Done() is true.
 */
#include "songsmith/app/version_download.h"

#include <chrono>

#include "filekit/file_obj.h"
#include "songsmith/app/version_answer.h"

namespace {

// How often the worker looks whether the transfer has ended.
constexpr std::chrono::milliseconds kTransferPoll{100};
// CompleteDownload's two ways to end a transfer.
constexpr int kDiscardFile = 1;
constexpr int kKeepFile = 0;

}  // namespace

CVersionDownload::~CVersionDownload() { Join(); }

bool CVersionDownload::Start(MyInternetAccess& session, std::string address, std::string localFile) {
    // One download per object: a worker that is running or has finished refuses a second start.
    if (worker_.joinable() || Done()) return false;
    address_ = std::move(address);
    localFile_ = std::move(localFile);
    run_ = true;
    try {
        worker_ = std::thread(&CVersionDownload::Worker, this, &session);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CVersionDownload::Cancel() {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        // run_ is changed under lock_ so the worker cannot test it and then sleep past the notify.
        run_ = false;
    }
    cancelled_.notify_all();
}

void CVersionDownload::Join() {
    Cancel();
    if (worker_.joinable()) worker_.join();
}

void CVersionDownload::Worker(MyInternetAccess* session) {
    auto* file = new CFileObj();
    if (file->OpenFromInternet(session, address_.c_str(), localFile_.c_str(), kVersionFileMaxBytes) == 1) {
        started_.store(true, std::memory_order_release);
        // A cancelled transfer is discarded and nothing is read, so Result() keeps downloaded
        // false.
        if (!WaitForTransfer(*file)) {
            file->CompleteDownload(kDiscardFile);
        } else if (file->DownloadWasSuccessful() == 1) {
            file->CompleteDownload(kKeepFile);
            if (file->IsOpen()) ReadFile(*file);
        } else {
            file->CompleteDownload(kDiscardFile);
        }
    }
    DeleteRefObject(&file);
    // Last: the dialog reads the result once it sees done.
    done_.store(true, std::memory_order_release);
}

bool CVersionDownload::WaitForTransfer(CFileObj& file) {
    std::unique_lock<std::mutex> hold(lock_);
    while (run_ && file.FileDownloading() == 1) {
        cancelled_.wait_for(hold, kTransferPoll, [this] { return !run_; });
    }
    return run_;
}

void CVersionDownload::ReadFile(CFileObj& file) {
    result_ = ReadVersionFile(file);
    file.Close();
}
