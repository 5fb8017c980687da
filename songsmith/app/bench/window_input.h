#pragma once
// Input for the benchmarks as a user gives it: key presses and mouse moves
// from a thread of the bench's own, each waited for until the window's event
// loop takes it. By default they are posted to the main window's window the
// way the window system queues them; on the xcb platform a bench may send
// them through the display server instead (the XTest extension, when the
// bench was built with it), so that they travel the whole way a user's keys
// travel: server, connection, the platform's reader thread, the event loop.
// A bench times what a user would feel: how long an input waited for the
// event loop, and when the window was painted after it.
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

#include "songsmith/app/bench/xtest_headers.h"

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
    using THandled = std::function<void(const char* receiverClass, QEvent::Type type, double ms)>;
    // From now on handled is called after each event that an event loop
    // running inside the present one delivers (not one sent while another
    // is handled), with the receiver's class (the receiver may be gone by
    // then) and how long its handling took. Null stops it.
    void TimeEvents(THandled handled) {
        handled_ = std::move(handled);
        handledDepth_ = depth_;
    }

    bool notify(QObject* receiver, QEvent* event) override {
        if (beforeEvent) beforeEvent(receiver, event);
        const QEvent::Type type = event->type();
        const THandled& handled = handled_;
        const bool outermost = depth_++ == handledDepth_;
        const char* receiverClass = outermost && handled ? receiver->metaObject()->className() : nullptr;
        const auto start = std::chrono::steady_clock::now();
        const bool result = QApplication::notify(receiver, event);
        --depth_;
        if (outermost && handled)
            handled(receiverClass, type,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (afterEvent) afterEvent(receiver, type);
        return result;
    }

private:
    int depth_ = 0;
    int handledDepth_ = 0;
    THandled handled_;
};

// How a bench's input reaches the window.
enum class EInputRoute {
    kPosted,         // posted into the application's queue
    kWindowSystem,   // through the display server where it can (xcb and
                     // XTest), else posted
};

// Sends input to one window and waits for the window's thread to take each
// event. Made on the application's thread; Key and Move are called from the
// input thread, one at a time.
class CWindowInput {
public:
    CWindowInput(CBenchApp& app, QWindow* window, EInputRoute route = EInputRoute::kPosted)
        : app_(app), window_(window) {
        // The devices an event names are made on first use, as objects of
        // the application's thread: made here, not on the input thread.
        QInputDevice::primaryKeyboard();
        QPointingDevice::primaryPointingDevice();
        app_.beforeEvent = [this](QObject* receiver, QEvent* event) { Taken(receiver, event); };
#ifdef TRACKPRESS_BENCH_XTEST
        if (route == EInputRoute::kWindowSystem && QGuiApplication::platformName() == "xcb") {
            display_ = XOpenDisplay(nullptr);
            int event = 0, error = 0, major = 0, minor = 0;
            if (display_ != nullptr && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
                XCloseDisplay(display_);
                display_ = nullptr;
            }
            // The window's place on the screen, read here on its own thread.
            origin_ = window->mapToGlobal(QPoint(0, 0));
        }
#else
        (void)route;
#endif
    }
    ~CWindowInput() {
        app_.beforeEvent = nullptr;
#ifdef TRACKPRESS_BENCH_XTEST
        if (display_ != nullptr) XCloseDisplay(display_);
#endif
    }
    CWindowInput(const CWindowInput&) = delete;
    CWindowInput& operator=(const CWindowInput&) = delete;

    // Whether input travels through the display server.
    bool ThroughWindowSystem() const {
#ifdef TRACKPRESS_BENCH_XTEST
        return display_ != nullptr;
#else
        return false;
#endif
    }
    // The route as printed beside the numbers.
    const char* RouteName() const {
        return ThroughWindowSystem() ? "through the display server (XTest)" : "posted into the event queue";
    }

    // A key pressed and let go; returns how long the press waited, in ms.
    // text is what the key types (empty for keys that type nothing).
    double Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
#ifdef TRACKPRESS_BENCH_XTEST
        if (display_ != nullptr) return ServerKey(key, modifiers);
#endif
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
#ifdef TRACKPRESS_BENCH_XTEST
        if (display_ != nullptr) {
            // The server reports no motion to the point the pointer is at:
            // every other move goes one pixel further.
            nudge_ = !nudge_;
            const int x = origin_.x() + static_cast<int>(at.x()) + (nudge_ ? 1 : 0);
            const int y = origin_.y() + static_cast<int>(at.y());
            return SendAndWait(QEvent::MouseMove, [&] { XTestFakeMotionEvent(display_, -1, x, y, 0); });
        }
#endif
        return PostAndWait(new QMouseEvent(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier));
    }

private:
    double PostAndWait(QEvent* event) {
        std::unique_lock guard(lock_);
        taken_ = false;
        awaited_ = event->type();
        spontaneous_ = false;
        const Clock::time_point posted = Clock::now();
        QCoreApplication::postEvent(window_, event);
        takenChanged_.wait(guard, [this] { return taken_; });
        return MsBetween(posted, takenAt_);
    }
    void Taken(QObject* receiver, QEvent* event) {
        if (receiver != window_) return;
        std::lock_guard guard(lock_);
        if (taken_ || event->type() != awaited_ || event->spontaneous() != spontaneous_) return;
        taken_ = true;
        takenAt_ = Clock::now();
        takenChanged_.notify_all();
    }

#ifdef TRACKPRESS_BENCH_XTEST
    // Sends what send makes the server send and waits for the window's
    // thread to take the event of that type.
    template <class TSend>
    double SendAndWait(QEvent::Type type, const TSend& send) {
        std::unique_lock guard(lock_);
        taken_ = false;
        awaited_ = type;
        spontaneous_ = true;
        const Clock::time_point sent = Clock::now();
        send();
        XFlush(display_);
        // An event the window never gets (it lost the focus) counts as the
        // longest wait the bench allows, instead of stopping it.
        if (!takenChanged_.wait_for(guard, kLostAfter, [this] { return taken_; }))
            return MsBetween(sent, Clock::now());
        return MsBetween(sent, takenAt_);
    }
    unsigned KeyCode(unsigned long symbol) const { return XKeysymToKeycode(display_, symbol); }
    static unsigned long Symbol(int key) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z) return XK_a + static_cast<unsigned long>(key - Qt::Key_A);
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return XK_0 + static_cast<unsigned long>(key - Qt::Key_0);
        switch (key) {
            case Qt::Key_Return: return XK_Return;
            case Qt::Key_Enter: return XK_KP_Enter;
            case Qt::Key_Space: return XK_space;
            case Qt::Key_Backspace: return XK_BackSpace;
            case Qt::Key_Escape: return XK_Escape;
            case Qt::Key_Down: return XK_Down;
            case Qt::Key_Up: return XK_Up;
            case Qt::Key_PageDown: return XK_Next;
            case Qt::Key_PageUp: return XK_Prior;
            default: return XK_space;
        }
    }
    double ServerKey(int key, Qt::KeyboardModifiers modifiers) {
        const unsigned control = KeyCode(XK_Control_L);
        const bool withControl = (modifiers & Qt::ControlModifier) != 0;
        const unsigned code = KeyCode(Symbol(key));
        const double waited = SendAndWait(QEvent::KeyPress, [&] {
            if (withControl) XTestFakeKeyEvent(display_, control, 1, 0);
            XTestFakeKeyEvent(display_, code, 1, 0);
        });
        SendAndWait(QEvent::KeyRelease, [&] {
            XTestFakeKeyEvent(display_, code, 0, 0);
            if (withControl) XTestFakeKeyEvent(display_, control, 0, 0);
        });
        return waited;
    }

    static constexpr std::chrono::seconds kLostAfter{30};
    Display* display_ = nullptr;
    QPoint origin_;
    bool nudge_ = false;
#endif

    CBenchApp& app_;
    QPointer<QWindow> window_;
    std::mutex lock_;
    std::condition_variable takenChanged_;
    bool taken_ = false;
    QEvent::Type awaited_ = QEvent::None;
    bool spontaneous_ = false;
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
