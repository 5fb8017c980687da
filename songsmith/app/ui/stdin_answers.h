#pragma once
// The standard input a test or a benchmark talks to a running program
// through: every line that comes in is answered with "answered" and a line
// break once the event loop turns to it, as it would turn to a click; when
// the input ends, ended runs.

#include <QObject>
#include <QSocketNotifier>
#include <unistd.h>

#include <cstdio>
#include <functional>

inline void AnswerStandardInput(QObject* owner, std::function<void()> ended) {
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, ended = std::move(ended)] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
            std::fputs("answered\n", stdout);
            std::fflush(stdout);
            return;
        }
        notifier->setEnabled(false);
        ended();
    });
}
