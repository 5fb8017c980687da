#pragma once
// Running an outside program from a test and taking what it prints.

#include <string>

namespace testsupport {

// What the shell command writes to its standard output; empty when it
// cannot be started.
std::string CommandOutput(const std::string& command);

// A Python that imports mutagen, the system's own first (where Debian's
// package lives); empty when there is none.
std::string MutagenPython();

}  // namespace testsupport
