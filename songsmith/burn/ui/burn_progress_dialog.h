#pragma once
// CBurnProgressDlg: the window in front of the program while a burn runs.
// It shows the burn's steps with check marks, a percent bar with its
// animation and the time left, and offers to abort. What happens meanwhile
// is the burn's (songsmith/burn/burn_watch.h): the look over the session
// before the write, the answers to the controller's requests and the
// worker's end; the dialog's timer ticks it, its receiver hands it the
// worker's word that it waits at the checking gate, and the dialog shows
// its prompts and closes when it ends. It is application-modal: nothing may
// change the session while the burn uses its tracks.
//
// Its refresh timer is a QTimer whose handler, OnTimer, tests call directly;
// times come from the controller's clock and intervals from its timing.

#include <QPointer>
#include <QRect>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "songsmith/burn/burn_watch.h"
#include "songsmith/burn/ui/burn_percent_bar.h"
#include "songsmith/dialogs/ui/wait_cursor.h"
#include "songsmith/drawing/ui/dib_section.h"

class CAppMessageReceiver;
class CBurner;
class CPreferences;
class CTrackList;
class IBurnerHost;
class QDialog;
class QLabel;
class QPainter;
class QTimer;
class QWidget;

// What the dialog works on and whom it tells.
struct TBurnProgressContext {
    CPreferences& prefs;
    CBurner& burner;
    // The session the burn writes.
    CTrackList& tracks;
    // The main window's status bar and logo panel.
    IBurnerHost& host;
    // The Zent engine writes the disc (its last phase has no time left).
    bool zentEngine = false;
    // Minimised with the dialog, brought back for a disc prompt; may be null.
    QWidget* mainWindow = nullptr;
    // Shows the burn's progress in the main window's title; may be empty.
    std::function<void()> refreshTitle = nullptr;
};

class CBurnProgressDlg final : private IBurnWatchView {
public:
    static constexpr int kDialogId = 191;
    static constexpr int kMessage = 1157;
    static constexpr int kStepDescription = 1175;
    // The steps' labels and check marks, first step first.
    static constexpr std::array<int, 5> kStepLabels = {1190, 1159, 1160, 1161, 1162};
    static constexpr std::array<int, 5> kCheckMarks = {1191, 1186, 1187, 1188, 1189};
    static constexpr int kStatusLine = 1174;
    static constexpr int kActualSpeed = 1198;
    static constexpr int kAbort = 1176;
    // Where the step picture, the animation and the percent bar are drawn.
    static constexpr int kPicturePlace = 1089;
    static constexpr int kAnimationPlace = 1091;
    static constexpr int kBarPlace = 1172;
    static constexpr int kRefreshTimer = 1004;

    explicit CBurnProgressDlg(TBurnProgressContext context);
    ~CBurnProgressDlg() override;
    CBurnProgressDlg(const CBurnProgressDlg&) = delete;
    CBurnProgressDlg& operator=(const CBurnProgressDlg&) = delete;

    // Runs the dialog centred over parent until it ends: 1 when the worker
    // ended, 0 when the burn was aborted.
    int DoModal(QWidget* parent);

    // The refresh timer's tick.
    void OnTimer();
    // The Abort button and the close box: asks first while a write runs.
    void OnAbort();

    // What the dialog shows, for tests: the timer, the animation frame (-1
    // none) and the percent bar.
    QTimer* Timer() const { return timer_; }
    int AnimationFrame() const { return frame_; }
    const CBurnPercentBar& Bar() const { return bar_; }

private:
    void OnInitDialog(QWidget* parent);
    void CreateControls();
    void OnPaint(QPainter& painter);
    void OnMinimized();
    // What the burn's watch asks of the dialog.
    void* Owner() override;
    TReceiverId Receiver() override;
    bool PauseTicks() override;
    void ResumeTicks() override;
    bool PromptForDisc() override;
    void RedrawStepPicture() override;
    void ShowBusy(bool busy) override;
    void Close(int result) override;
    std::optional<TLeaveOffChoice> ChooseLeaveOff(const TLeaveOffQuestion& question) override;
    void RestoreMainWindow();

    void RefreshDisplay();
    void ShowWriting(std::string& line);
    void SetTitle();
    void ShowMarks(int count);
    void ShowStatus(const std::string& line);
    void SetProgress(double fraction);

    TBurnProgressContext context_;
    CBurnWatch watch_;
    QPointer<QDialog> dialog_;
    QTimer* timer_ = nullptr;
    // Where the worker's word reaches the watch; goes with the window.
    QPointer<CAppMessageReceiver> receiver_;
    QLabel* message_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* speed_ = nullptr;
    std::array<QLabel*, 5> stepLabels_{};
    std::array<QWidget*, 5> marks_{};
    CDibSection picture_;
    CDibSection animation_;
    CBurnPercentBar bar_;
    QRect pictureRect_;
    QRect animationRect_;
    QRect barRect_;
    int frame_ = -1;
    int shownState_ = -1;
    int shownPhase_ = -1;
    int shownCopy_ = -1;
    int dots_ = 0;
    // The wait cursor while ShowBusy asks for it.
    CBusyCursor busy_;
};
