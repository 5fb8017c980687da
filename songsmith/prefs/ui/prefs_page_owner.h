#pragma once
// IPrefsPageOwner: the preferences dialog as its pages reach it. The dialog
// implements it, so a page needs only this and not the dialog that gathers
// every page.

#include <QDialog>
#include <QString>

#include "songsmith/prefs/ui/prefs_context.h"

class IPrefsPageOwner {
public:
    virtual ~IPrefsPageOwner() = default;

    // What the pages work on.
    virtual const TPrefsContext& Context() const = 0;
    // The page title; an empty text empties it without repainting.
    virtual void SetTitle(const QString& text) = 0;
    // The dialog's window, the parent of the questions a page asks.
    virtual QDialog* Window() const = 0;
};
