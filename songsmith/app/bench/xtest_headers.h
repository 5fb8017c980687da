#pragma once
// Xlib and the XTest extension for the benchmarks that send a user's input
// through the display server, without the macros of Xlib's whose names
// clash with Qt's and the standard library's. Only with TRACKPRESS_BENCH_XTEST.

#ifdef TRACKPRESS_BENCH_XTEST
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef KeyPress
#undef KeyRelease
#undef None
#undef Bool
#undef Status
#undef Always
#undef FocusIn
#undef FocusOut
#undef CursorShape
#undef Expose
#undef Unsorted
#endif
