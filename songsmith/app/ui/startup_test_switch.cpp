/*
 * Picks the test run's whenShown hook from SONGSMITH_TEST_CONTROL. "close" closes the main window,
 * while "stdin" prints "shown" and hands the window to AnswerStandardInput with a closing
 * callback. Any other value, or an unset variable, gives no hook.
 */
#include "songsmith/app/ui/startup_test_switch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "songsmith/app/ui/program.h"
#include "songsmith/app/ui/stdin_answers.h"

namespace {

void CloseMainWindow(CProgram& program) {
    if (QMainWindow* window = program.mainWindow.Window()) window->close();
}

}  // namespace

std::function<void(CProgram&)> StartupTestSwitch() {
    const char* value = std::getenv("SONGSMITH_TEST_CONTROL");
    if (value == nullptr) return {};
    if (std::strcmp(value, "close") == 0) return CloseMainWindow;
    if (std::strcmp(value, "stdin") != 0) return {};
    return [](CProgram& program) {
        std::fputs("shown\n", stdout);
        // Flushed at once so a test reading the pipe sees the line without waiting on buffering.
        std::fflush(stdout);
        AnswerStandardInput(program.mainWindow.Window(), [&program] { CloseMainWindow(program); });
    };
}
