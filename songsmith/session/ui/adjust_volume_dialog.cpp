/*
 * Builds and runs the track volume dialog around a CTrackVolumeEdit made for one serial. A slider
 * position maps to a percent as kSliderMax minus the position, and that percent over 100 is the
 * volume tried. Moves apply at once through the edit, except during a thumb drag. OK keeps the
 * last volume tried and any other ending drops it, both after exec returns.
 */
#include "songsmith/session/ui/adjust_volume_dialog.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <cmath>
#include <string>

#include "songsmith/base/keyed_format.h"
#include "songsmith/session/track_volume_edit.h"
#include "songsmith/base/ui/prog_string.h"
#include "utilities/ui/center_window.h"

namespace {

QString PercentText(int percent) {
    // The percent is padded to three places so the label keeps its width as the numbers change.
    return QString::asprintf("%3d%%", percent);
}

QLabel* AddLabel(QDialog& dialog, int id, const char* key) {
    auto* label = new QLabel(ProgString(key), &dialog);
    label->setObjectName(QString::number(id));
    return label;
}

}  // namespace

CAdjustVolumeDlg::CAdjustVolumeDlg(CTrackList& tracks, CUndoMgr& undo, ISessionEditTarget& target,
                                   std::function<void()> refreshGain)
    : tracks_(tracks), undo_(undo), target_(target), refreshGain_(std::move(refreshGain)) {}

int CAdjustVolumeDlg::PercentOf(double volume) {
    // Rounded: truncating shows 0.29 as 28 %.
    return static_cast<int>(std::lround(volume * 100.0));
}

int CAdjustVolumeDlg::PositionOf(double volume) {
    // Example: 1.0 gives 100 %, which is position 500; 0 gives position 600, the bottom; 5.5 gives
    // position 50, the top.
    return kSliderMax - PercentOf(volume);
}

bool CAdjustVolumeDlg::DoModal(QWidget* parent, int serial) {
    // The edit lives for the whole dialog: the slider handlers capture it by reference, and it is
    // kept or dropped after exec returns.
    CTrackVolumeEdit edit(tracks_, undo_, target_, serial, refreshGain_);
    const double volume = edit.Original();
    const std::string& name = edit.Name();

    QDialog dialog(parent);
    dialog.setObjectName(QString::number(kDialogId));
    dialog.setWindowTitle(QString::fromStdString(FormatKeyedText("AV_Title", {name})));
    auto* slider = new QSlider(Qt::Vertical, &dialog);
    slider->setObjectName(QString::number(kSlider));
    slider->setRange(kSliderMin, kSliderMax);
    // Both inversions put kSliderMin at the top, and keys and the wheel move the slider toward it
    // as the volume grows, matching the percent rule.
    slider->setInvertedAppearance(true);
    slider->setInvertedControls(true);
    slider->setTickPosition(QSlider::TicksBothSides);
    slider->setTickInterval(kTickEvery);
    slider->setPageStep(kTickEvery);
    slider->setValue(PositionOf(volume));
    slider->setMinimumHeight(160);
    auto* percent = new QLabel(PercentText(PercentOf(volume)), &dialog);
    percent->setObjectName(QString::number(kPercentText));
    auto* ok = new QPushButton(ProgString("OK"), &dialog);
    // The names "1" and "2" tag OK and Cancel by their usual button ids.
    ok->setObjectName("1");
    ok->setDefault(true);
    auto* cancel = new QPushButton(ProgString("Cancel"), &dialog);
    cancel->setObjectName("2");

    auto* grid = new QGridLayout(&dialog);
    grid->addWidget(AddLabel(dialog, kVolumeText, "AV_Volume"), 0, 0, 1, 3);
    grid->addWidget(slider, 1, 0, 3, 1);
    grid->addWidget(AddLabel(dialog, kMaxText, "AV_Max"), 1, 1, Qt::AlignTop);
    grid->addWidget(AddLabel(dialog, kDistortionText, "AV_Distortion"), 2, 1, Qt::AlignVCenter);
    grid->addWidget(AddLabel(dialog, kMinText, "AV_Min"), 3, 1, Qt::AlignBottom);
    grid->addWidget(percent, 4, 0, Qt::AlignHCenter);
    grid->addWidget(ok, 1, 2, Qt::AlignTop);
    grid->addWidget(cancel, 2, 2, Qt::AlignTop);

    // While the thumb is dragged only the text follows; every other move,
    // and the drag's end, applies the volume.
    const auto take = [&edit, percent](int position) {
        percent->setText(PercentText(kSliderMax - position));
        // Example: position 450 shows 150 % and tries a volume of 1.5.
        edit.Try((kSliderMax - position) * 0.01);
    };
    QObject::connect(slider, &QSlider::valueChanged, &dialog, [slider, percent, &take](int position) {
        // The slider still reports its value during a drag, so only the label changes until
        // sliderReleased applies the final position.
        if (slider->isSliderDown())
            percent->setText(PercentText(kSliderMax - position));
        else
            take(position);
    });
    QObject::connect(slider, &QSlider::sliderReleased, &dialog, [slider, &take] { take(slider->value()); });
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    dialog.adjustSize();
    CenterWindow(&dialog, parent);
    ok->setFocus();
    // Any ending other than OK, the close box and Escape included, puts the original volume back.
    if (dialog.exec() == QDialog::Accepted) {
        edit.Keep();
    } else {
        edit.Drop();
    }
    return true;
}
