#pragma once
// Waiting for the program's own modal dialogs in the offscreen GUI tests.

#include <QApplication>
#include <QDialog>
#include <functional>
#include <string>

#include "testsupport/gui_input.h"
#include "testsupport/hang_limit.h"

namespace burnprogram {

// Runs action once a visible modal dialog of that id is up; gives up (and
// fails) after timeoutMs. The poll lives in the application, so it runs in
// whatever loop the code under test spins.
inline void WhenDialogShown(int id, std::function<void(QDialog* dialog)> action,
                            int timeoutMs = testsupport::kHangLimitMs) {
    testsupport::WhenWindowShown(
        [id]() -> QWidget* {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            const bool up = dialog != nullptr && dialog->isVisible() && dialog->objectName() == QString::number(id);
            return up ? dialog : nullptr;
        },
        [action = std::move(action)](QWidget* window) { action(static_cast<QDialog*>(window)); },
        [id] {
            QWidget* modal = QApplication::activeModalWidget();
            return "dialog " + std::to_string(id) + " did not appear; the modal window is " +
                   (modal == nullptr ? std::string("none") : modal->objectName().toStdString());
        },
        timeoutMs);
}

}  // namespace burnprogram
