// Fuzz target for the version check's download: the input is the version
// server's whole answer (status line, header and body) after one byte that
// chooses the pieces it arrives in; a scripted peer on the loopback address
// sends it and closes. The peer stands as the proxy, so a redirect leads
// back to it. The file is fetched as the version check fetches it, with the
// version file's size limit, and, when it arrived whole, read and judged as
// the dialog shows it. Nothing past the limit reaches the disk; a body past
// it fails the download with the limit's error.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "filekit/errors.h"
#include "filekit/file_obj.h"
#include "filekit/internet_access.h"
#include "platform/last_error.h"
#include "songsmith/app/version_answer.h"
#include "songsmith/app/version_download.h"
#include "testsupport/fuzz_peer.h"
#include "testsupport/fuzz_checks.h"
#include "testsupport/fuzz_scratch.h"

namespace {

using fuzzsupport::Check;

std::uint64_t SizeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::CScratchFolder scratch("version_download_fuzz");
    static const std::string local = scratch.File("songsmith_version.txt");
    static fuzzsupport::CScriptedPeer peer;
    static MyInternetAccess& session = [] () -> MyInternetAccess& {
        static MyInternetAccess opened;
        // Short limits: the peer closes once it has sent the answer.
        opened.SetTimeouts(2000, 1000);
        const std::string proxy = "127.0.0.1:" + std::to_string(peer.Port());
        if (opened.Open("Songsmith fuzz", INTERNET_OPEN_TYPE_PROXY, proxy.c_str(), nullptr) != 1) std::abort();
        return opened;
    }();
    if (size < 1) return 0;
    peer.Answer(fuzzsupport::PiecesOf(data + 1, size - 1, data[0]));

    auto* file = new CFileObj();
    if (file->OpenFromInternet(&session, "http://versions.example/songsmith_version.txt", local.c_str(),
                               kVersionFileMaxBytes) == 1) {
        const auto start = std::chrono::steady_clock::now();
        while (file->FileDownloading() == 1) {
            // The transfer's own limits end it long before this.
            Check(std::chrono::steady_clock::now() - start < std::chrono::seconds(20));
            Check(SizeOf(local) <= kVersionFileMaxBytes);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        SetLastError(0);
        const bool whole = file->DownloadWasSuccessful() == 1;
        if (!whole && GetLastError() == FILEKIT_ERR_DOWNLOAD_TOO_LARGE) Check(SizeOf(local) <= kVersionFileMaxBytes);
        if (whole && file->CompleteDownload(0) == 1 && file->IsOpen()) {
            Check(file->Size() <= static_cast<std::int64_t>(kVersionFileMaxBytes));
            const TVersionFile read = ReadVersionFile(*file);
            Check(read.latestVersion.size() <= static_cast<std::size_t>(kLatestVersionChars));
            Check(read.downloadPage.size() <= static_cast<std::size_t>(kDownloadPageChars));
            const TVersionAnswer shown =
                VersionAnswerFor(read, TVersionNumbers{1, 0}, "https://songsmith.trackpress.example/download/");
            Check(!shown.link.empty());
            file->Close();
        } else {
            file->CompleteDownload(1);
        }
    }
    DeleteRefObject(&file);
    return 0;
}
