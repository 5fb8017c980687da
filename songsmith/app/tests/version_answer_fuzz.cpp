// Fuzz target for the version server's answer: the input is the downloaded
// file, read as the version check reads it (two lines from the file) and
// judged as the dialog shows it. The texts are held to their limits, a
// version is shown only when it reads as one, and the page offered is a web
// address.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "filekit/file_obj.h"
#include "songsmith/app/version_answer.h"
#include "testsupport/fuzz_scratch.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool IsWebAddress(const std::string& address) {
    return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::CScratchFolder scratch("version_answer_fuzz");
    static const std::string answer = scratch.File("songsmith_version.txt");
    static const std::string kGeneralPage = "https://songsmith.trackpress.example/download/";
    if (!fuzzsupport::CScratchFolder::Write(answer, data, size)) return 0;
    auto* file = new CFileObj();
    if (file->Open(answer.c_str(), 0, 0) == 1) {
        const TVersionFile read = ReadVersionFile(*file);
        Check(read.latestVersion.size() <= static_cast<std::size_t>(kLatestVersionChars));
        Check(read.downloadPage.size() <= static_cast<std::size_t>(kDownloadPageChars));
        // No line break is kept inside a line.
        Check(read.latestVersion.find_first_of("\r\n") == std::string::npos);
        for (const TVersionNumbers& running : {TVersionNumbers{0, 1, 0, 0}, TVersionNumbers{}, TVersionNumbers{9, 9}}) {
            const TVersionAnswer shown = VersionAnswerFor(read, running, kGeneralPage);
            Check(IsWebAddress(shown.link));
            if (std::strcmp(shown.statusKey, "VCD_StatusProb") == 0) {
                Check(!read.valid && shown.latest == "?" && shown.link == kGeneralPage);
            } else {
                Check(read.valid && shown.latest == read.latestVersion);
                Check(std::strcmp(shown.statusKey, "VCD_TitleFound") == 0 ||
                      std::strcmp(shown.statusKey, "VCD_TitleLatest") == 0);
            }
        }
    }
    DeleteRefObject(&file);
    return 0;
}
