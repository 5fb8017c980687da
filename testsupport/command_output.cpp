/*
 * Runs shell commands through popen and collects what they print, then uses that to find a Python
 * that can import mutagen.
 */
#include "testsupport/command_output.h"

#include <cstdio>

namespace testsupport {

std::string CommandOutput(const std::string& command) {
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

std::string MutagenPython() {
    for (const char* candidate : {"/usr/bin/python3", "python3"}) {
        // Only an exact "1\n" counts: a missing Python or failed import prints nothing here, since
        // errors go to /dev/null.
        if (CommandOutput(std::string(candidate) + " -c 'import mutagen; print(1)' 2>/dev/null") == "1\n")
            return candidate;
    }
    return {};
}

}  // namespace testsupport
