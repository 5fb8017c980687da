/*
 * Runs the modal progress window for adding a list of songs. A timer drives CSessionList's
 * add-list steps one tick at a time, and each tick refreshes the text and the bar. The window ends
 * through Finish, whether the last file was taken, Stop was pressed, Escape was pressed or the
 * close box was used. Its exec result is what FinishAddList returns.
 */
#include "songsmith/session/ui/add_songs_dialog.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "songsmith/session/session_list.h"
#include "songsmith/base/ui/prog_string.h"
#include "utilities/ui/center_window.h"

namespace {

// The close box stops the list as the Stop button does.
class CAddSongsWindow final : public QDialog {
public:
    CAddSongsWindow(QWidget* parent, CSessionList& list) : QDialog(parent), list_(list) {}

    void Stop() {
        list_.StopAddList();
        Finish();
    }
    void Finish() {
        // Finish can be reached twice, for example by Stop and then a queued tick, so finished_
        // makes done and FinishAddList happen only once.
        if (finished_) return;
        finished_ = true;
        timer_.stop();
        // The value FinishAddList gives becomes the result that exec returns from DoModal.
        done(list_.FinishAddList());
    }
    QTimer& Timer() { return timer_; }

protected:
    void closeEvent(QCloseEvent* event) override {
        // The close is refused here; Stop ends the window through done() once the list has been
        // told to stop.
        event->ignore();
        Stop();
    }
    // Escape takes the same path as the Stop button.
    void reject() override { Stop(); }

private:
    CSessionList& list_;
    QTimer timer_;
    bool finished_ = false;
};

}  // namespace

int CAddSongsDlg::DoModal(QWidget* parent, bool libraryWording) {
    CAddSongsWindow dialog(parent, list_);
    dialog.setObjectName(QString::number(libraryWording ? kLibraryDialogId : kPlaylistDialogId));
    dialog.setWindowTitle(ProgString(list_.AddListTitleKey()));
    dialog.setModal(true);

    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(QString::fromStdString(list_.AddListProgressText()), &dialog);
    text->setObjectName(QString::number(kProgressText));
    text->setMinimumWidth(360);
    auto* bar = new QProgressBar(&dialog);
    bar->setObjectName(QString::number(kProgressBar));
    // The bar's maximum is the number of files in the add list, so it is full when every file has
    // been either added or failed.
    bar->setRange(0, list_.AddListTotal());
    bar->setValue(0);
    auto* stop = new QPushButton(ProgString("ILD_Stop"), &dialog);
    stop->setObjectName(QString::number(kStopButton));
    layout->addWidget(text);
    layout->addWidget(bar);
    layout->addWidget(stop, 0, Qt::AlignHCenter);
    QObject::connect(stop, &QPushButton::clicked, &dialog, [&dialog] { dialog.Stop(); });

    // One file a tick; the bar steps for every file, added or not.
    dialog.Timer().setInterval(kTickMs);
    QObject::connect(&dialog.Timer(), &QTimer::timeout, &dialog, [this, &dialog, bar, text] {
        // A tick that takes the last file answers false as well.
        const bool more = list_.AddListTick();
        text->setText(QString::fromStdString(list_.AddListProgressText()));
        bar->setValue(list_.AddListAdded() + list_.AddListFailed());
        // When the last file has been taken there are no more ticks to wait for, so the window
        // finishes on this one.
        if (!more) dialog.Finish();
    });
    dialog.adjustSize();
    CenterWindow(&dialog, parent);
    dialog.Timer().start();
    return dialog.exec();
}
