#pragma once
// How long a test waits for a condition that another thread, a timer or the
// event loop brings about. The limit is there only to end a real hang: work
// that takes milliseconds on an idle machine takes seconds under the
// sanitizers on a loaded one, so no wait gives up sooner than this. A wait
// ends as soon as its condition holds, so the limit costs nothing.

#include <chrono>

namespace testsupport {

inline constexpr int kHangLimitMs = 60000;
inline constexpr std::chrono::milliseconds kHangLimit{kHangLimitMs};
// A watchdog over a test whose waits each give up after the hang limit
// waits longer, so that such a wait fails first and says what it waited for;
// the watchdog ends only a hang outside them (a join, a call that never
// returns).
inline constexpr std::chrono::milliseconds kWatchdogLimit{2 * kHangLimitMs};

}  // namespace testsupport
