#pragma once
// The media tests' name for the shared watchdog (testsupport/watchdog.h).

#include "testsupport/hang_limit.h"
#include "testsupport/watchdog.h"

namespace mediatest {

using testsupport::CWatchdog;

}  // namespace mediatest
