#pragma once
// Input for the benchmarks as a user gives it: key presses and mouse moves
// posted to the main window's window from a thread of the bench's own, the
// way the window system queues them, each waited for until the window's
// event loop takes it. A bench times what a user would feel: how long an
// input waited for the event loop, and when the window was painted after it.
//
// The application object of a bench is a CBenchApp, which tells the bench of
// every event it delivers (on the window's thread).

#include <QApplication>
#include <QCoreApplication>
#include <QInputDevice>
#include <QPointingDevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace bench_input {

using Clock = std::chrono::steady_clock;

inline double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

inline double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

class CBenchApp : public QApplication {
public:
    using QApplication::QApplication;

    // Called before and after each event is delivered; set and cleared on
    // the application's thread.
    std::function<void(QObject* receiver, QEvent* event)> beforeEvent;
    std::function<void(QObject* receiver, QEvent::Type type)> afterEvent;

    bool notify(QObject* receiver, QEvent* event) override {
        if (beforeEvent) beforeEvent(receiver, event);
        const QEvent::Type type = event->type();
        const bool result = QApplication::notify(receiver, event);
        if (afterEvent) afterEvent(receiver, type);
        return result;
    }
};

// Posts input to one window and waits for the window's thread to take each
// event. Made on the application's thread; Key and Move are called from the
// input thread, one at a time.
class CWindowInput {
public:
    CWindowInput(CBenchApp& app, QWindow* window) : app_(app), window_(window) {
        // The devices an event names are made on first use, as objects of
        // the application's thread: made here, not on the input thread.
        QInputDevice::primaryKeyboard();
        QPointingDevice::primaryPointingDevice();
        app_.beforeEvent = [this](QObject* receiver, QEvent* event) { Taken(receiver, event); };
    }
    ~CWindowInput() { app_.beforeEvent = nullptr; }
    CWindowInput(const CWindowInput&) = delete;
    CWindowInput& operator=(const CWindowInput&) = delete;

    // A key pressed and let go; returns how long the press waited, in ms.
    // text is what the key types (empty for keys that type nothing).
    double Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
        const double waited = PostAndWait(new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
        PostAndWait(new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
        return waited;
    }
    // A character typed (a letter, a digit or a space).
    double Type(char c) {
        const int key = c == ' ' ? Qt::Key_Space : (c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : int(c));
        return Key(key, Qt::NoModifier, QString(QChar::fromLatin1(c)));
    }
    // The mouse moved to a point of the window; how long it waited, in ms.
    double Move(QPointF at) {
        return PostAndWait(new QMouseEvent(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier));
    }

private:
    double PostAndWait(QEvent* event) {
        std::unique_lock guard(lock_);
        taken_ = false;
        const Clock::time_point posted = Clock::now();
        QCoreApplication::postEvent(window_, event);
        takenChanged_.wait(guard, [this] { return taken_; });
        return MsBetween(posted, takenAt_);
    }
    void Taken(QObject* receiver, QEvent* event) {
        if (receiver != window_ || event->spontaneous()) return;
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseMove) return;
        {
            std::lock_guard guard(lock_);
            taken_ = true;
            takenAt_ = Clock::now();
        }
        takenChanged_.notify_all();
    }

    CBenchApp& app_;
    QPointer<QWindow> window_;
    std::mutex lock_;
    std::condition_variable takenChanged_;
    bool taken_ = false;
    Clock::time_point takenAt_;
};

// The resident and the peak resident memory of this process, in MB.
inline double ResidentMb(const char* field = "VmRSS:") {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    double kb = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, field, length) == 0) kb = std::atof(line + length);
    std::fclose(status);
    return kb / 1024.0;
}
inline double PeakResidentMb() { return ResidentMb("VmHWM:"); }
// Starts the peak over from the present resident memory.
inline void ResetPeakResident() {
    if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

// The platform the window runs on, as printed beside the numbers.
inline std::string PlatformName() { return QGuiApplication::platformName().toStdString(); }

}  // namespace bench_input
