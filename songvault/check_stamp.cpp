#include "songvault/check_stamp.h"

#include <charconv>
#include <ctime>
#include <fstream>

#include "platform/file_replace.h"

namespace songvault {

namespace {

std::string StampPath(const std::string& storePath) { return storePath + ".checked"; }

}  // namespace

void NoteFullCheck(const std::string& storePath) {
    // A stamp that cannot be written only means the next check comes early.
    ReplaceFileContents(StampPath(storePath), std::to_string(static_cast<long long>(std::time(nullptr))) + "\n");
}

bool FullCheckDue(const std::string& storePath, std::int64_t maxAgeSeconds) {
    std::ifstream file(StampPath(storePath), std::ios::binary);
    // Bounded: a stamp is a number, and anything longer is not one.
    char text[32] = {};
    file.read(text, sizeof text - 1);
    long long checked = 0;
    const auto [end, error] = std::from_chars(text, text + file.gcount(), checked);
    if (error != std::errc() || end == text) return true;
    const long long now = static_cast<long long>(std::time(nullptr));
    return checked > now || now - checked >= maxAgeSeconds;
}

}  // namespace songvault
