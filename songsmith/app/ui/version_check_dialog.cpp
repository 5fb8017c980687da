/*
 * Shows the result of checking the program's version against a version file on the net.
 * OnInitDialog lays out four label rows and an OK button, starts a background download into the
 * temp folder and starts a timer. OnTimer polls the download until it is done, then ShowResult
 * fills in the latest version, the link and the status. All display methods write through dialog_,
 * which OnInitDialog sets, so OnInitDialog also works without DoModal. DoModal opens the internet
 * session only if it is closed, runs the modal loop, then stops the timer, joins the download and
 * closes only a session it opened. OnClose cancels the transfer and ends the dialog; the
 * destructor stops the timer and joins the download.
 */
#include "songsmith/app/ui/version_check_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "filekit/internet_access.h"
#include "platform/message_box.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/app/program_title.h"
#include "songsmith/app/version_answer.h"
#include "songsmith/app/version_check_addresses.h"
#include "songsmith/base/ui/prog_string.h"
#include "utilities/ui/center_window.h"
#include "utilities/ui/dialog_units.h"
#include "utilities/ui/link_control.h"

namespace {

// The download is saved as this name inside the temp folder preference.
constexpr const char* kLocalFileName = "songsmith_version.txt";
// The dialog's size in dialog units.
constexpr int kWidthUnits = 280;
// Mapped to pixels through MapDialogRect, so the dialog's pixel size follows the dialog font.
constexpr int kHeightUnits = 82;

// Routes closing (Escape or the window's close button both call reject) and left-button releases
// to the CVersionCheckDlg. Closing therefore always goes through OnClose, which cancels the
// transfer.
class CVersionCheckWindow final : public QDialog {
public:
    CVersionCheckWindow(QWidget* owner, CVersionCheckDlg& dlg) : QDialog(owner), dlg_(dlg) {}
    void reject() override { dlg_.OnClose(); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release point is given in the dialog's own coordinates, the same ones OnLeftButtonUp
        // passes to MouseOver.
        if (event->button() == Qt::LeftButton) dlg_.OnLeftButtonUp(event->position().toPoint());
        QDialog::mouseReleaseEvent(event);
    }

private:
    CVersionCheckDlg& dlg_;
};

// A template rectangle given by its left, top, width and height in dialog
// units.
QRect UnitRect(int left, int top, int width, int height) {
    // MapDialogRect takes two corners, so width and height are added: UnitRect(80, 7, 193, 10)
    // maps the corners 80,7 and 273,17.
    return MapDialogRect(left, top, left + width, top + height);
}

QLabel* AddLabel(QDialog& dialog, int id, const QString& text, QRect place) {
    auto* label = new QLabel(text, &dialog);
    // The decimal control id is the object name, and every findChild lookup in this file finds
    // controls by it.
    label->setObjectName(QString::number(id));
    // Plain text format, so a version line sent by the server is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    return label;
}

}  // namespace

CVersionCheckDlg::CVersionCheckDlg(MyInternetAccess& session, const CPreferences& prefs)
    : session_(session), prefs_(prefs), running_(ProgramVersionNumbers()) {
    timer_.setInterval(kVersionCheckTimerMs);
    // Each timeout runs OnTimer; this is the only way a finished download reaches the display.
    QObject::connect(&timer_, &QTimer::timeout, [this] { OnTimer(); });
}

CVersionCheckDlg::~CVersionCheckDlg() {
    timer_.stop();
    download_.Join();
}

bool CVersionCheckDlg::DoModal(QWidget* owner) {
    // Only a session this call opened is closed at the end; a session that was already open stays
    // open.
    bool openedSession = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (session_.IsOpen() == 0) {
        char agent[kProgramTitleMax + 1] = {};
        GetProgramTitle(agent, sizeof agent, true);
        openedSession = session_.Open(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr) == 1;
    }
    QApplication::restoreOverrideCursor();

    // The window lives on the stack, so the timer is stopped, the download joined and dialog_
    // cleared before it goes out of scope. Without this, OnTimer could write into a destroyed
    // window.
    CVersionCheckWindow window(owner, *this);
    dialog_ = &window;
    OnInitDialog(window, owner);
    window.exec();
    timer_.stop();
    download_.Join();
    dialog_ = nullptr;
    if (openedSession) session_.Close();
    // DoModal always returns true.
    return true;
}

void CVersionCheckDlg::OnInitDialog(QDialog& dialog, QWidget* owner) {
    dialog_ = &dialog;
    dialog.setObjectName(QString::number(kVersionCheckDialogId));
    dialog.setFixedSize(UnitRect(0, 0, kWidthUnits, kHeightUnits).size());
    dialog.setWindowTitle(ProgString("VCD_Title"));

    struct TRow {
        int labelId;
        const char* labelKey;
        int valueId;
    };
    const TRow rows[] = {{kVersionStatusLabel, "VCD_Status", kVersionStatusText},
                         {kVersionYoursLabel, "VCD_YourVersion", kVersionYours},
                         {kVersionLatestLabel, "VCD_LatestVersion", kVersionLatest},
                         {kVersionPageLabel, "VCD_DownloadPage", kVersionPageLink}};
    // The rows are 12 units apart: tops 7, 19, 31 and 43. Captions are 70 units wide at x 7;
    // values are 193 wide at x 80 and end at 273, 7 units short of the 280-unit width.
    int top = 7;
    for (const TRow& row : rows) {
        AddLabel(dialog, row.labelId, ProgString(row.labelKey), UnitRect(7, top, 70, 10));
        AddLabel(dialog, row.valueId, QString(), UnitRect(80, top, 193, 10));
        top += 12;
    }
    auto* ok = new QPushButton(ProgString("OK"), &dialog);
    ok->setObjectName(QString::number(IDOK));
    // The OK button sits at 223,61, is 50 by 14 units, and ends 7 units from the right and bottom
    // edges.
    ok->setGeometry(UnitRect(kWidthUnits - 57, kHeightUnits - 21, 50, 14));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [this] { OnClose(); });
    // The link control stays hidden until ShowLink hands it the placeholder label.
    link_ = new CLinkControl(&dialog);
    link_->hide();

    // The status starts as the title string, and any other status means a result has arrived.
    SetStatus("VCD_Title");
    dialog.findChild<QLabel*>(QString::number(kVersionLatest))->setText(ProgString("VCD_Checking"));
    char version[32] = {};
    GetProgramVersionText(version, sizeof version);
    dialog.findChild<QLabel*>(QString::number(kVersionYours))->setText(QString::fromUtf8(version));

    CenterWindow(&dialog, owner);
    // The download starts before the timer, so the first tick already has something to poll.
    StartDownload();
    timer_.start();
}

void CVersionCheckDlg::StartDownload() {
    // A download that is already done is not started again, so a repeated OnInitDialog on the same
    // object shows the earlier result.
    if (download_.Done()) return;
    std::string folder = prefs_.Marovelle_Temp_Dir;
    // A slash is added only to a non-empty folder without one: "/tmp" gives
    // "/tmp/songsmith_version.txt", while an empty folder gives the bare file name.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    download_.Start(session_, VersionCheckAddresses().versionFile, folder + kLocalFileName);
}

void CVersionCheckDlg::OnTimer() {
    // Nothing is shown until the download is done and a dialog is attached; the timer stops after
    // the one showing.
    if (!download_.Done() || dialog_ == nullptr) return;
    ShowResult();
    timer_.stop();
}

void CVersionCheckDlg::ShowResult() {
    // VersionAnswerFor turns the download result, the running version and the general download
    // page into the text to show, the link and the status key.
    const TVersionAnswer answer = VersionAnswerFor(download_.Result(), running_, VersionCheckAddresses().downloadPage);
    dialog_->findChild<QLabel*>(QString::number(kVersionLatest))->setText(QString::fromUtf8(answer.latest.c_str()));
    ShowLink(answer.link);
    SetStatus(answer.statusKey);
    // From here on, left-button releases may open the link.
    shown_ = true;
    dialog_->update();
}

void CVersionCheckDlg::SetStatus(const char* key) {
    const QString text = ProgString(key);
    dialog_->setWindowTitle(text);
    dialog_->findChild<QLabel*>(QString::number(kVersionStatusText))->setText(text);
}

void CVersionCheckDlg::ShowLink(const std::string& address) {
    QWidget* place = dialog_->findChild<QWidget*>(QString::number(kVersionPageLink));
    // A long address is shown shortened in its middle to the room there is
    // before the dialog's edge; the link and its tip keep all of it.
    const QString whole = QString::fromUtf8(address.c_str());
    // The address is elided in the middle to the placeholder's width; without a placeholder it is
    // shown whole.
    const QString shown = place != nullptr ? place->fontMetrics().elidedText(whole, Qt::ElideMiddle, place->width())
                                           : whole;
    // The control shows the shortened text but links to the full address.
    link_->SubClass(place, shown.toUtf8().constData(), address.c_str());
    link_->setToolTip(whole);
}

void CVersionCheckDlg::OnClose() {
    // The transfer is cancelled before the dialog ends. With no dialog attached, only the cancel
    // and the timer stop happen.
    download_.Cancel();
    timer_.stop();
    if (dialog_ != nullptr) dialog_->done(0);
}

void CVersionCheckDlg::OnLeftButtonUp(QPoint point) {
    // Clicks do nothing before a result has been shown or when there is no link control or dialog.
    if (!shown_ || link_ == nullptr || dialog_ == nullptr) return;
    if (link_->MouseOver(dialog_, point) != 0) link_->OpenLink();
}
