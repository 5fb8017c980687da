// Fuzz target for the user's folders file: the input is user-dirs.dirs in
// the XDG config folder, read as the program looks up the desktop, the
// documents, the music and the pictures folders (no variable set in the
// environment, nothing created). A folder found is an absolute path without
// a trailing '/', never the home folder itself, stored whole or not at all.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "testsupport/fuzz_checks.h"
#include "testsupport/fuzz_scratch.h"
#include "utilities/shell_folders.h"

namespace {

using fuzzsupport::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::CScratchFolder scratch("user_dirs_fuzz");
    static const std::string home = scratch.File("home");
    static const std::string file = [] {
        const std::string config = scratch.File("config");
        std::filesystem::create_directories(config);
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        for (const char* name : {"XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR", "XDG_MUSIC_DIR", "XDG_PICTURES_DIR"})
            unsetenv(name);
        return config + "/user-dirs.dirs";
    }();
    if (!fuzzsupport::CScratchFolder::Write(file, data, size)) return 0;
    for (const int folder : {kShellFolderDesktop, kShellFolderDocuments, kShellFolderMusic, kShellFolderPictures}) {
        // A buffer that fits any line of the input, and one that fits few.
        for (const int room : {static_cast<int>(size) + 512, 24}) {
            std::string out(static_cast<std::size_t>(room), '\x7f');
            if (GetSpecialFolderPath(out.data(), room, folder, false)) {
                const std::size_t length = strnlen(out.data(), out.size());
                Check(length > 0 && length < out.size() && out[0] == '/');
                Check(length == 1 || out[length - 1] != '/');
                Check(std::string(out.data(), length) != home);
            } else {
                Check(out[0] == '\0');
            }
        }
    }
    return 0;
}
