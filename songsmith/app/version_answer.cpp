#include "songsmith/app/version_answer.h"

#include <vector>

#include "filekit/ref_obj.h"

namespace {

std::string ReadLine(CRefObj& file, int chars) {
    std::vector<char> line(static_cast<std::size_t>(chars) + 1, '\0');
    const std::int64_t length = file.ReadNextString(line.data(), chars);
    return std::string(line.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
}

bool IsWebAddress(const std::string& address) {
    return address.starts_with("http://") || address.starts_with("https://");
}

}  // namespace

TVersionFile ReadVersionFile(CRefObj& file) {
    TVersionFile result;
    result.latestVersion = ReadLine(file, kLatestVersionChars);
    result.downloadPage = ReadLine(file, kDownloadPageChars);
    TVersionNumbers numbers;
    result.valid = ParseDottedVersion(result.latestVersion, numbers);
    result.downloaded = true;
    return result;
}

TVersionAnswer VersionAnswerFor(const TVersionFile& file, const TVersionNumbers& running,
                                const std::string& generalPage) {
    // A file that did not arrive is as useless as one that names no
    // version: both offer the general download page.
    TVersionNumbers server;
    if (!file.downloaded || !ParseDottedVersion(file.latestVersion, server))
        return {"VCD_StatusProb", "?", generalPage};
    // Only a web address from the server is offered; anything else could
    // start a program through the desktop's opener.
    return {CompareVersionNumbers(server, running) > 0 ? "VCD_TitleFound" : "VCD_TitleLatest", file.latestVersion,
            IsWebAddress(file.downloadPage) ? file.downloadPage : generalPage};
}
