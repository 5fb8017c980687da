#pragma once
// What shows the program's start-up progress: the drive library's set-up
// (burner/) reports through it, and the start-up progress window, which
// lies below the burner's windows, implements it.

// What shows the set-up progress: the start-up progress window.
class IStartupProgress {
public:
    virtual ~IStartupProgress() = default;
    // Shown on top of everything.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Null: an empty caption.
    virtual void SetText(const char* text) = 0;
    // The bar back at low.
    virtual void SetRange(int low, int high) = 0;
    virtual void SetStep(int step) = 0;
    // Never past the top.
    virtual void StepIt() = 0;
};
