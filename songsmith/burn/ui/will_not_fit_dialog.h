#pragma once
// CWillNotFitDlg: the session is longer than the disc holds. It says by how
// much and lets the user choose what happens to the end that does not fit:
// faded out over a number of seconds, or cut off. What the choice does is
// the burn's (songsmith/burn/leave_off_choice.h): the dialog shows the
// question and hands back the choice made with OK.

#include <QPointer>
#include <QRect>
#include <optional>

#include "songsmith/burn/leave_off_choice.h"
#include "songsmith/drawing/ui/dib_section.h"

class CBurner;
class CPreferences;
class CTrackList;
class QComboBox;
class QDialog;
class QPainter;
class QRadioButton;
class QWidget;

class CWillNotFitDlg final : private ILeaveOffAsker {
public:
    static constexpr int kDialogId = 179;
    static constexpr int kNotFit = 1149;
    static constexpr int kText = 1138;
    static constexpr int kPicturePlace = 1137;
    static constexpr int kFadeOut = 1139;
    static constexpr int kChopOff = 1142;
    static constexpr int kSecondsLabel = 1141;
    static constexpr int kSecondsList = 1016;
    // "excessTreatment".
    static constexpr int kTreatmentCut = kLeaveOffCut;
    static constexpr int kTreatmentFade = kLeaveOffFade;

    CWillNotFitDlg(CPreferences& prefs, CBurner& burner, CTrackList& tracks);
    ~CWillNotFitDlg() override;
    CWillNotFitDlg(const CWillNotFitDlg&) = delete;
    CWillNotFitDlg& operator=(const CWillNotFitDlg&) = delete;

    // 1 after OK (the choice stored), 0 after Cancel or the close box.
    int DoModal(QWidget* parent);
    // Shows question over parent; the choice made with OK, none otherwise.
    std::optional<TLeaveOffChoice> Ask(QWidget* parent, const TLeaveOffQuestion& question);

private:
    // Asks over the parent DoModal was given.
    std::optional<TLeaveOffChoice> ChooseLeaveOff(const TLeaveOffQuestion& question) override;
    void OnInitDialog(const TLeaveOffQuestion& question);
    void CreateControls();
    void ShowLengths(const TLeaveOffQuestion& question);
    void OnTreatment();
    void OnOk();
    void OnHelp();
    void OnPaint(QPainter& painter);

    CPreferences& prefs_;
    CBurner& burner_;
    CTrackList& tracks_;
    QWidget* parent_ = nullptr;
    QPointer<QDialog> dialog_;
    CDibSection picture_;
    QRect pictureRect_;
    QRadioButton* fade_ = nullptr;
    QRadioButton* cut_ = nullptr;
    QComboBox* seconds_ = nullptr;
    // The choice OK made.
    std::optional<TLeaveOffChoice> choice_;
};
