#pragma once
// A key's echo as a person sees it: the key pressed through the display
// server (the XTest extension) and the time until the pixels of a text box,
// as the server holds them, change. That takes in everything between the
// key and the eye: the server, the platform's reader thread, the window's
// event loop, the box's paint and the window's flush to the server.
//
// Only on the xcb platform with the XTest extension; elsewhere Available()
// is false. The box's cursor must not blink (a blink changes its pixels):
// the bench sets the cursor flash time to 0 before the box takes the focus.

#include <QWidget>
#include <chrono>
#include <thread>
#include <vector>

#include "songsmith/app/bench/xtest_headers.h"

namespace bench_input {

class CKeyEcho {
public:
    enum EKey { kLetter, kBackspace };

    // Made on the application's thread, with the box shown: where the box
    // lies in its top-level window.
    explicit CKeyEcho(QWidget* box) {
#ifdef TRACKPRESS_BENCH_XTEST
        if (QGuiApplication::platformName() != "xcb" || box == nullptr) return;
        display_ = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (display_ != nullptr && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
            XCloseDisplay(display_);
            display_ = nullptr;
            return;
        }
        QWidget* top = box->window();
        window_ = static_cast<::Window>(top->winId());
        const QPoint at = box->mapTo(top, QPoint(0, 0));
        // Inside the box's frame, where its text is drawn.
        x_ = at.x() + 2;
        y_ = at.y() + 2;
        width_ = static_cast<unsigned>(std::max(1, box->width() - 4));
        height_ = static_cast<unsigned>(std::max(1, box->height() - 4));
#else
        (void)box;
#endif
    }
    ~CKeyEcho() {
#ifdef TRACKPRESS_BENCH_XTEST
        if (display_ != nullptr) XCloseDisplay(display_);
#endif
    }
    CKeyEcho(const CKeyEcho&) = delete;
    CKeyEcho& operator=(const CKeyEcho&) = delete;

    bool Available() const {
#ifdef TRACKPRESS_BENCH_XTEST
        return display_ != nullptr;
#else
        return false;
#endif
    }

    // Presses the key (a letter: letter, else Backspace) and lets it go once
    // the box's pixels changed. The milliseconds from the press to the
    // change; a negative value when nothing changed within limit.
    double Press(EKey key, char letter, std::chrono::milliseconds limit) {
#ifdef TRACKPRESS_BENCH_XTEST
        if (display_ == nullptr) return -1;
        const std::vector<char> before = Pixels();
        const unsigned code =
            XKeysymToKeycode(display_, key == kBackspace ? XK_BackSpace : XK_a + static_cast<unsigned long>(letter - 'a'));
        const auto pressed = std::chrono::steady_clock::now();
        XTestFakeKeyEvent(display_, code, 1, 0);
        XFlush(display_);
        double waited = -1;
        for (;;) {
            // Timed after the read that saw the change: at most one read late.
            const bool changed = Pixels() != before;
            const auto now = std::chrono::steady_clock::now();
            if (changed) {
                waited = std::chrono::duration<double, std::milli>(now - pressed).count();
                break;
            }
            if (now - pressed > limit) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        XTestFakeKeyEvent(display_, code, 0, 0);
        XFlush(display_);
        return waited;
#else
        (void)key;
        (void)letter;
        (void)limit;
        return -1;
#endif
    }

private:
#ifdef TRACKPRESS_BENCH_XTEST
    // The box's pixels as the server holds them (empty when unreadable).
    std::vector<char> Pixels() {
        XImage* image = XGetImage(display_, window_, x_, y_, width_, height_, AllPlanes, ZPixmap);
        if (image == nullptr) return {};
        std::vector<char> pixels(image->data, image->data + static_cast<std::size_t>(image->bytes_per_line) * height_);
        XDestroyImage(image);
        return pixels;
    }

    Display* display_ = nullptr;
    ::Window window_ = 0;
    int x_ = 0, y_ = 0;
    unsigned width_ = 0, height_ = 0;
#endif
};

}  // namespace bench_input
