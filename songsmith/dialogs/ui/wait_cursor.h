#pragma once
// The wait cursor over the whole program for as long as the object lives;
// the cursor before it comes back when it goes.

#include <QApplication>
#include <optional>

class CWaitCursor {
public:
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// The wait cursor a piece of logic shows and takes away through its view
// (a ShowBusy call): shown once however often it is asked for.
class CBusyCursor {
public:
    void Show(bool busy) {
        if (busy)
            cursor_.emplace();
        else
            cursor_.reset();
    }

private:
    std::optional<CWaitCursor> cursor_;
};
