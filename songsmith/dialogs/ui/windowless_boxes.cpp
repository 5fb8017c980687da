/*
 * Shows a message box from any thread. On the GUI thread, or when no application object exists,
 * the box appears at once. From any other thread the request moves to the application's thread:
 * the question box blocks its caller until it is answered, while the engine notice is queued and
 * returns at once.
 */
#include "songsmith/dialogs/ui/windowless_boxes.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <string>

#include "platform/message_box.h"
#include "songsmith/base/message_boxes.h"

namespace {

bool OnGuiThread() {
    return QCoreApplication::instance() == nullptr ||
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

std::int32_t ShowWindowlessMessageBox(void* owner, const char* text, const char* caption,
                                      std::uint32_t type) {
    if (OnGuiThread()) return ShowMessageText(owner, text, type, caption);
    // Widgets live on the GUI thread only; the caller waits for the answer.
    std::int32_t answer = IDCANCEL;
    // The caller is blocked until the lambda has run, so capturing these copies by reference is
    // enough. The owner is not passed across threads.
    const std::string textCopy = text != nullptr ? text : "";
    const std::string captionCopy = caption != nullptr ? caption : "";
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] { answer = ShowMessageText(nullptr, textCopy.c_str(), type, captionCopy.c_str()); },
        Qt::BlockingQueuedConnection);
    return answer;
}

void ShowEngineNotice(const char* text, const char* caption) {
    if (OnGuiThread()) {
        ShowMessageText(nullptr, text, MB_OK | MB_ICONWARNING, caption);
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [textCopy = std::string(text != nullptr ? text : ""),
         captionCopy = std::string(caption != nullptr ? caption : "")] {
            ShowMessageText(nullptr, textCopy.c_str(), MB_OK | MB_ICONWARNING, captionCopy.c_str());
        },
        Qt::QueuedConnection);
}
