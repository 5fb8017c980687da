/*
 * Implements the UI services on Qt Widgets. Message boxes go to the program's own modal box, and
 * file and folder choices go to the standard dialogs. Pages, folders and help all open through
 * LaunchBrowser, with local paths first turned into percent-encoded file URLs. Every void* window
 * or control is cast straight to QWidget*, so callers must pass a widget or null.
 * ReportNoDesktopOpener logs on any thread but shows its warning box only on the application's GUI
 * thread.
 */
#include "songsmith/app/ui/qt_ui_services.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QThread>
#include <QString>
#include <QUrl>
#include <QWhatsThis>
#include <QWidget>

#include "filekit/log.h"
#include "platform/message_box.h"
#include "songsmith/app/help_pages.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/message_boxes.h"
#include "songsmith/system/mixer_program.h"
#include "songsmith/dialogs/ui/message_box.h"
#include "songsmith/base/ui/prog_string.h"
#include "utilities/launch_browser.h"
#include "utilities/ui/file_dialog.h"

namespace {

// There is no type check: anything other than a QWidget or null passed as owner is undefined
// behaviour, and null gives a dialog without a parent.
QWidget* Window(void* owner) { return static_cast<QWidget*>(owner); }

// The index page, at anchor when one is given.
void OpenHelpPage(const std::string& anchor) {
    const std::string index = HelpIndexPath();
    // No index page means nothing opens, even for a context anchor, and only a log line records
    // it.
    if (index.empty()) {
        Log("Help: no help pages beside the program");
        return;
    }
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(index));
    // A given anchor becomes the URL fragment, after the '#' of the file URL; an empty one leaves
    // the index page plain.
    if (!anchor.empty()) url.setFragment(QString::fromStdString(anchor));
    // The URL is encoded fully, so spaces and non-ASCII characters in the path reach the opener
    // percent-encoded.
    LaunchBrowser(url.toString(QUrl::FullyEncoded).toUtf8().constData());
}

}  // namespace

TMessageAnswer CQtUiServices::ShowMessage(void* owner, const TMessageRequest& request) {
    CMessageBox box(request);
    return box.DoModal(Window(owner));
}

std::vector<std::string> CQtUiServices::ChooseFile(void* owner, const TFileChooserRequest& request) {
    // Multiple selection is asked for only when opening; a save chooser never gets it, even if the
    // request sets multiSelect.
    const QStringList chosen = RunStandardFileDialog(
        Window(owner), request.open, request.filter.c_str(), request.defaultExtension.c_str(),
        request.title.c_str(), request.initialFolder.c_str(),
        QString::fromStdString(request.proposedName), nullptr, request.open && request.multiSelect);
    std::vector<std::string> paths;
    for (const QString& path : chosen) paths.push_back(path.toStdString());
    return paths;
}

std::string CQtUiServices::ChooseFolder(void* owner, const char* titleKey, const char* startFolder) {
    const QString folder = QFileDialog::getExistingDirectory(
        Window(owner), ProgString(titleKey), QString::fromUtf8(startFolder != nullptr ? startFolder : ""));
    return folder.toStdString();
}

bool CQtUiServices::OpenUrl(const char* url) { return LaunchBrowser(url); }

bool CQtUiServices::OpenFolder(const char* path) {
    // A null or empty path is refused before anything launches, so the caller sees false.
    if (path == nullptr || path[0] == '\0') return false;
    const QUrl url = QUrl::fromLocalFile(QString::fromUtf8(path));
    return LaunchBrowser(url.toString(QUrl::FullyEncoded).toUtf8().constData());
}

void CQtUiServices::ShowHelpContents() { OpenHelpPage({}); }

void CQtUiServices::ShowHelpContext(std::int32_t context) { OpenHelpPage(HelpContextAnchor(context)); }

// The text shows where the control is, as a tooltip-like note that any
// click closes.
void CQtUiServices::ShowHelpPopup(std::int32_t topic, void* control) {
    const std::string text = HelpPopupText(topic);
    // Topics without text show nothing.
    if (text.empty()) return;
    QWidget* widget = Window(control);
    // Without a widget, the note appears at QPoint(), the screen origin, and has no parent.
    const QPoint at = widget != nullptr ? widget->mapToGlobal(widget->rect().center()) : QPoint();
    QWhatsThis::showText(at, QString::fromStdString(text), widget);
}

void CQtUiServices::StartMixerProgram() { ::StartMixerProgram(); }

// The desktop keeps no list of recent documents that the program could add
// to in a portable way.
void CQtUiServices::AddRecentDocument(const char* /*path*/) {}

void ReportNoDesktopOpener(const char* url) {
    const char* address = url != nullptr ? url : "";
    LogFmt("Could not open %s: the desktop's opener (%s) could not be started", address, kDesktopOpener);
    const QCoreApplication* application = QCoreApplication::instance();
    // Widgets may only be made on the application's thread, so without an application or off that
    // thread the log line is the only report.
    if (application == nullptr || QThread::currentThread() != application->thread()) return;
    const std::string caption = KeyedText("NoOpener_Title");
    ShowFileMessageKey(nullptr, "NoOpener", address, MB_OK | MB_ICONWARNING, caption.c_str());
}
