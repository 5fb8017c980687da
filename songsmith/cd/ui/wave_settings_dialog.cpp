/*
 * Edits the WAV output preferences in a modal dialog. The constructor copies the stored quality,
 * rate, channels and bit depth into format_. OnInitDialog builds the controls and sets them from
 * format_ and prefs_, and OnOk writes the choices back to prefs_ before closing with 1. Picking CD
 * quality disables the user-settings controls and enables the explanation text, and picking
 * user-specified does the reverse. With CD quality chosen, the rate, channels and bits stored are
 * the fixed CD values, not what the disabled controls show.
 */
#include "songsmith/cd/ui/wave_settings_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMetaObject>
#include <QRadioButton>

#include "songsmith/prefs/preferences.h"
#include "songsmith/cd/ui/format_dialog_frame.h"
#include "songsmith/base/ui/prog_string.h"
#include "tonecore/convert/conv2file_types.h"
#include "tonecore/convert/wave_settings_helpers.h"
#include "utilities/ui/dialog_controls.h"

namespace {

// What CD quality always stores, whatever the user's controls show.
constexpr std::int32_t kCdRate = 44100;
constexpr std::int32_t kCdChannels = 2;
constexpr std::int32_t kCdBits = 16;

// The controls of the user's own settings, which CD quality disables.
constexpr int kUserControls[] = {CWaveSettingsDlg::kRateText, CWaveSettingsDlg::kRateList,
                                 CWaveSettingsDlg::kModeText, CWaveSettingsDlg::kStereo,
                                 CWaveSettingsDlg::kMono,     CWaveSettingsDlg::kBitsText,
                                 CWaveSettingsDlg::kBits16,   CWaveSettingsDlg::kBits8};

// Layout (pixels).
constexpr int kWidth = 380;
constexpr int kHeight = 288;
constexpr int kLeft = 12;
constexpr int kIndent = 32;
constexpr int kFieldLeft = 160;
constexpr int kSecondLeft = 260;
constexpr int kRow = 22;
constexpr int kTextBytes = 512;

// Radio buttons in a group of their own: checking one unchecks the other.
QButtonGroup* Group(QWidget* parent, QAbstractButton* first, QAbstractButton* second) {
    // The group is parented to the dialog, so the dialog owns it and callers need not keep the
    // returned pointer.
    auto* group = new QButtonGroup(parent);
    group->addButton(first);
    group->addButton(second);
    return group;
}

}  // namespace

CWaveSettingsDlg::CWaveSettingsDlg(CPreferences& prefs) : prefs_(prefs), format_(WAVE_FORMAT_PCM) {
    format_.SetSoundQuality(prefs.FormatWAVQuality);
    format_.nSamplesPerSec = static_cast<std::uint32_t>(prefs.FormatWAVSampleRate);
    format_.nChannels = static_cast<std::uint16_t>(prefs.FormatWAVChannels);
    format_.wBitsPerSample = static_cast<std::uint16_t>(prefs.FormatWAVBitRate);
}

CWaveSettingsDlg::~CWaveSettingsDlg() { delete dialog_.data(); }

int CWaveSettingsDlg::DoModal(QWidget* parent) {
    // Run is handed OnOk for the confirm action and OnInitDialog to build and fill the controls;
    // OnOk itself ends the dialog with done(1) once the preferences are written.
    return CFormatDialogFrame::Run(dialog_, parent, kDialogId, ProgString("PREFWAV_Title"), QSize(kWidth, kHeight),
                                   [this] { OnOk(); }, [this](CFormatDialogFrame& dialog) { OnInitDialog(dialog); });
}

void CWaveSettingsDlg::CreateControls(CFormatDialogFrame& dialog) {
    // Labels stop 4 pixels short of the field column: 160 - 32 - 4 = 124 pixels wide.
    const int textWidth = kFieldLeft - kIndent - 4;
    cdQuality_ = AddDialogControl<QRadioButton>(&dialog, kCdQuality, ToneCoreText("IDS_CD_QUALITY"), kLeft, 12, 0, kRow);
    auto* why = AddDialogControl<QLabel>(&dialog, kWhyCdQuality, ToneCoreText("IDS_WHY_CD_QUALITY"), kIndent, 36,
                                         kWidth - kLeft - kIndent, 2 * kRow);
    why->setWordWrap(true);
    why->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    userSpecified_ =
        AddDialogControl<QRadioButton>(&dialog, kUserSpecified, ToneCoreText("IDS_USER_SPECIFIED"), kLeft, 86, 0, kRow);
    AddDialogControl<QLabel>(&dialog, kRateText, ToneCoreText("IDS_SAMPLERATE"), kIndent, 114, textWidth, kRow);
    rates_ = AddDialogControl<QComboBox>(&dialog, kRateList, kFieldLeft, 112, 120, 26);
    AddDialogControl<QLabel>(&dialog, kModeText, ToneCoreText("IDS_MODE"), kIndent, 144, textWidth, kRow);
    stereo_ = AddDialogControl<QRadioButton>(&dialog, kStereo, ToneCoreText("IDS_STEREO"), kFieldLeft, 144, 0, kRow);
    mono_ = AddDialogControl<QRadioButton>(&dialog, kMono, ToneCoreText("IDS_MONO"), kSecondLeft, 144, 0, kRow);
    AddDialogControl<QLabel>(&dialog, kBitsText, ToneCoreText("IDS_BITSPERSAMPLE"), kIndent, 170, textWidth, kRow);
    bits16_ = AddDialogControl<QRadioButton>(&dialog, kBits16, ProgString("PREFWAV_16Bit"), kFieldLeft, 170, 0, kRow);
    bits8_ = AddDialogControl<QRadioButton>(&dialog, kBits8, ProgString("PREFWAV_8Bit"), kSecondLeft, 170, 0, kRow);
    useTags_ = AddDialogControl<QCheckBox>(&dialog, kUseTags, ProgString("PREFWAV_UseTags"), kLeft, 206, 0, kRow);
    // Three separate groups keep each pair exclusive on its own; without them the six radio
    // buttons sharing this parent would form one exclusive set, and checking Mono would uncheck
    // the quality choice.
    Group(&dialog, cdQuality_, userSpecified_);
    Group(&dialog, stereo_, mono_);
    Group(&dialog, bits16_, bits8_);
    // The helper functions fill and read the rate list through this wrapper, so it must exist
    // before OnInitDialog calls them.
    rateList_ = std::make_unique<CComboChoiceList>(rates_);
    // Only real clicks emit clicked, not setChecked, so the enabled state follows the user's
    // choice; OnInitDialog posts a click for the same reason.
    QObject::connect(cdQuality_, &QRadioButton::clicked, &dialog, [this] { EnableQualityControls(true); });
    QObject::connect(userSpecified_, &QRadioButton::clicked, &dialog, [this] { EnableQualityControls(false); });
}

void CWaveSettingsDlg::OnInitDialog(CFormatDialogFrame& dialog) {
    CreateControls(dialog);
    // The click arrives once the dialog runs, as the user's would.
    QRadioButton* quality = format_.soundQuality == SOUND_QUALITY_CD ? cdQuality_ : userSpecified_;
    QMetaObject::invokeMethod(quality, &QRadioButton::click, Qt::QueuedConnection);
    char buffer[kTextBytes];
    // The rate list must be loaded before the stored rate can be selected in it; buffer is
    // kTextBytes bytes of scratch for the helper.
    LoadStringsWaveSampleRates(rateList_.get(), buffer, sizeof buffer);
    SetWaveSampleRateValue(rateList_.get(), &format_);
    // A channel count other than 1 or 2 leaves both mode buttons unchecked, and the same holds for
    // bit depths other than 16 or 8.
    stereo_->setChecked(format_.nChannels == 2);
    mono_->setChecked(format_.nChannels == 1);
    bits16_->setChecked(format_.wBitsPerSample == 16);
    bits8_->setChecked(format_.wBitsPerSample == 8);
    useTags_->setChecked(prefs_.FormatWAVUseTags != 0);
}

void CWaveSettingsDlg::EnableQualityControls(bool cdQuality) {
    // CD quality disables the eight user controls and enables the explanation; user-specified does
    // the reverse, so only one side is active at a time.
    EnableZeControls(dialog_, kUserControls, static_cast<int>(std::size(kUserControls)), !cdQuality);
    const int why[] = {kWhyCdQuality};
    EnableZeControls(dialog_, why, 1, cdQuality);
}

void CWaveSettingsDlg::OnOk() {
    // If neither quality button is checked, the quality stored is follow-source.
    if (cdQuality_->isChecked()) {
        format_.SetSoundQuality(SOUND_QUALITY_CD);
    } else {
        format_.SetSoundQuality(userSpecified_->isChecked() ? SOUND_QUALITY_USER : SOUND_QUALITY_FOLLOW_SOURCE);
    }
    prefs_.FormatWAVQuality = format_.soundQuality;
    // Example: with CD quality the prefs get 44100, 2 and 16, even if the disabled controls still
    // show mono at 8 bits.
    if (cdQuality_->isChecked()) {
        prefs_.FormatWAVSampleRate = kCdRate;
        prefs_.FormatWAVChannels = kCdChannels;
        prefs_.FormatWAVBitRate = kCdBits;
    } else {
        // The rate is read from the list into format_ before being copied. With mono and 8 bit
        // checked the prefs get 1 channel and 8 bits, and if neither mode button is checked, 1
        // channel is stored.
        GetWaveSampleRateValue(rateList_.get(), &format_);
        prefs_.FormatWAVSampleRate = static_cast<int>(format_.nSamplesPerSec);
        prefs_.FormatWAVChannels = stereo_->isChecked() ? 2 : 1;
        prefs_.FormatWAVBitRate = bits16_->isChecked() ? 16 : 8;
    }
    prefs_.FormatWAVUseTags = useTags_->isChecked() ? 1 : 0;
    dialog_->done(1);
}
