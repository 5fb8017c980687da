#include "testsupport/gui_input.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

bool ClickControl(QWidget* window, int id) {
    QWidget* control = FindControl(window, id);
    if (control == nullptr || !control->isVisible() || !control->isEnabled()) {
        ADD_FAILURE() << "control " << id << " cannot be clicked";
        return false;
    }
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
    return true;
}

void TypeText(QWidget* window, const QString& text) {
    QWidget* target = window->focusWidget() != nullptr ? window->focusWidget() : window;
    QTest::keyClicks(target, text);
}

std::string RunningTest() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test == nullptr ? std::string() : std::string(test->test_suite_name()) + "." + test->name();
}

namespace {

// The polls still waiting for a window, each with the test that started it
// (main thread only).
std::map<QTimer*, std::string>& WaitingPolls() {
    static std::map<QTimer*, std::string> polls;
    return polls;
}

void WatchModalPoll(QTimer* poll) { WaitingPolls()[poll] = RunningTest(); }

// Stops the poll and lets it go.
void EndModalPoll(QTimer* poll) {
    WaitingPolls().erase(poll);
    poll->stop();
    poll->deleteLater();
}

}  // namespace

int EndModalPollsOf(const std::string& test) {
    std::vector<QTimer*> owned;
    for (const auto& [poll, owner] : WaitingPolls())
        if (owner == test) owned.push_back(poll);
    for (QTimer* poll : owned) EndModalPoll(poll);
    return static_cast<int>(owned.size());
}

void WhenWindowShown(std::function<QWidget*()> find, std::function<void(QWidget* window)> action,
                     std::function<std::string()> missing, int timeoutMs) {
    // The timer polls from inside the modal loop that the code under test
    // starts; it deletes itself once it has acted or given up. It belongs to
    // the test that made it, which ends it if it still waits (so it never
    // acts on a later test's window with what that test left behind).
    auto* poll = new QTimer(qApp);
    WatchModalPoll(poll);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, clock, find = std::move(find), action = std::move(action),
                                              missing = std::move(missing), timeoutMs] {
        if (QWidget* window = find()) {
            EndModalPoll(poll);
            action(window);
        } else if (clock->elapsed() > timeoutMs) {
            EndModalPoll(poll);
            ADD_FAILURE() << missing();
        }
    });
    poll->start();
}

void WhenModalShown(std::function<void(QWidget* modal)> action, int timeoutMs) {
    WhenWindowShown(
        [] {
            QWidget* modal = QApplication::activeModalWidget();
            return modal != nullptr && modal->isVisible() ? modal : nullptr;
        },
        std::move(action), [] { return std::string("no modal window appeared"); }, timeoutMs);
}

}  // namespace testsupport
