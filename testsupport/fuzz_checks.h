#pragma once
// The checks fuzz targets make of what a reader left: a failed check ends
// the run, so the fuzzer keeps the input.

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace fuzzsupport {

inline void Check(bool condition) {
    if (!condition) std::abort();
}

// A text field holds its terminator within its bytes.
template <std::size_t N>
bool Terminated(const char (&text)[N]) {
    return strnlen(text, N) < N;
}

}  // namespace fuzzsupport
