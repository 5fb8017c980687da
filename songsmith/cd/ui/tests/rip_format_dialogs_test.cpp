// The MP3, WAVE and WMA settings dialogs of the Rip page, driven offscreen by
// control id over the encoder libraries and media module placed beside the
// tests: the encoders offered, the preset sliders and their texts, what OK
// stores at once, what Cancel and the close box leave alone, the dialogs
// without WMA conversion, the link, and pictures of each dialog.
#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <set>
#include <string>
#include <vector>

#include "filekit/reg_key.h"
#include "songsmith/cd/ui/tests/rip_prefs_fixture.h"
#include "songsmith/dialogs/ui/tests/control_layout.h"
#include "songsmith/prefs/ui/tests/stored_preferences.h"
#include "songsmith/cd/ui/mp3_settings_dialog.h"
#include "songsmith/cd/ui/rip_prefs_page.h"
#include "songsmith/cd/ui/wave_settings_dialog.h"
#include "songsmith/cd/ui/wma_settings_dialog.h"
#include "songsmith/testsupport/fake_ui_services.h"
#include "testsupport/widget_png.h"
#include "tonecore/convert/conv2file_format.h"
#include "tonecore/convert/conv2wma_file.h"
#include "tonecore/convert/converter_factory.h"
#include "utilities/launch_browser.h"

namespace {

using testsupport::ClickControl;
using testsupport::FindControl;
using Mp3 = CMP3SettingsDlg;
using Wave = CWaveSettingsDlg;
using Wma = CWMASettingsDlg;

// The stand-in encoder library tells this version.
const std::string kLameRow = "LAME MP3 encoder, version 3.07 (engine 1.02)";

// Reads a label by control id; a missing label yields the text "(no label)", so the test fails on
// a mismatch instead of dereferencing null.
std::string LabelText(QWidget* window, int id) {
    auto* label = FindControl<QLabel>(window, id);
    return label != nullptr ? label->text().toStdString() : std::string("(no label)");
}

// Moves a slider with the keyboard, as the user does; right is better.
void MoveSlider(QWidget* window, int id, int steps) {
    // Focus goes to the slider first so the key presses reach it; each step is one arrow press,
    // right for positive steps and left for negative, so a slider on 9 moved by -8 lands on 1.
    auto* slider = FindControl<QSlider>(window, id);
    ASSERT_NE(slider, nullptr);
    slider->setFocus();
    for (int i = 0; i < std::abs(steps); ++i) QTest::keyClick(slider, steps > 0 ? Qt::Key_Right : Qt::Key_Left);
}

// The ways to leave a dialog without OK.
enum class ELeave { kCancel, kCloseBox, kEscape };

// The tests below expect the close box to end DoModal with 0, and Cancel or Escape to end it with
// IDCANCEL.
void Leave(QWidget* dialog, ELeave how) {
    switch (how) {
        case ELeave::kCancel:
            ClickControl(dialog, IDCANCEL);
            break;
        case ELeave::kCloseBox:
            dialog->close();
            break;
        case ELeave::kEscape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
    }
}

// Shows a fixed-size parent window before each test, so every dialog run through Run opens modal
// over a visible parent whose centre the picture test measures against.
class FormatDialogsTest : public RipPrefsFixture {
protected:
    void SetUp() override {
        RipPrefsFixture::SetUp();
        parent_.setGeometry(100, 80, 640, 480);
        parent_.show();
    }

    // Builds the dialog over the fixture's preferences and runs its DoModal over parent_ through
    // RunModal, which calls drive once the dialog shows; drive must close the dialog, and the
    // return is DoModal's result, 1 after OK in these tests.
    template <typename TDialog>
    int Run(const std::function<void(QWidget*)>& drive) {
        TDialog dialog(*prefs_);
        return RunModal([&] { return dialog.DoModal(&parent_); }, drive);
    }

    QWidget parent_;
    testsupport::CFakeUiServices ui_;
};

// Each case places a set of encoder libraries, reruns the probe, opens the MP3 dialog and
// confirms: Blade alone leaves the list empty, Blade beside LAME lists only LAME, and a stored
// Blade choice shows no row yet is kept by OK.
TEST_F(FormatDialogsTest, TheEncoderListFollowsTheLibrariesPresentAndNeverOffersBlade) {
    struct {
        bool lame;
        bool blade;
        int stored;
        std::vector<std::string> rows;
        std::string shown;
    } const cases[] = {
        {true, false, MP3_ENCODER_LAME, {kLameRow}, kLameRow},
        {true, true, MP3_ENCODER_LAME, {kLameRow}, kLameRow},
        {false, true, MP3_ENCODER_LAME, {}, ""},
        // Blade was the choice: no other encoder is shown in its place, and
        // confirming keeps it.
        {true, true, MP3_ENCODER_BLADE, {kLameRow}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lame << c.blade << c.stored);
        // UseModules frees the libraries, swaps the files and reruns the probe, so each case sees
        // only its own modules.
        UseModules({.lame = c.lame, .blade = c.blade, .media = true});
        prefs_->FormatMP3Encoder = c.stored;
        EXPECT_EQ(Run<Mp3>([&](QWidget* dialog) {
                      EXPECT_EQ(Rows(dialog, Mp3::kEncoderList), c.rows);
                      EXPECT_EQ(Shown(dialog, Mp3::kEncoderList), c.shown);
                      ClickControl(dialog, IDOK);
                  }),
                  1);
        // OK writes back the stored encoder in every case, even when the list showed nothing.
        EXPECT_EQ(prefs_->FormatMP3Encoder, c.stored);
    }
}

TEST_F(FormatDialogsTest, TheMP3PresetSliderNamesEachPresetAndOkStoresTheFourValuesAtOnce) {
    prefs_->FormatMP3Encoder = MP3_ENCODER_LAME;
    prefs_->FormatMP3Quality = 9;
    prefs_->FormatMP3TagType = 2;
    prefs_->FormatMP3VarBitRate = 0;
    Run<Mp3>([&](QWidget* dialog) {
        auto* slider = FindControl<QSlider>(dialog, Mp3::kPresetSlider);
        EXPECT_EQ(slider->minimum(), 1);
        EXPECT_EQ(slider->maximum(), 10);
        EXPECT_EQ(slider->value(), 9);
        EXPECT_EQ(LabelText(dialog, Mp3::kPresetName), "CD");
        EXPECT_EQ(LabelText(dialog, Mp3::kPresetFormat), "(MPEG 1, 192 kbps, Stereo)");
        // Presets run 1 to 10: from the stored 9 ("CD"), -8 reaches 1 ("Telephone"), +9 reaches 10
        // ("Studio") and -3 ends on 7 ("Tape"), the quality OK then stores.
        MoveSlider(dialog, Mp3::kPresetSlider, -8);
        EXPECT_EQ(LabelText(dialog, Mp3::kPresetName), "Telephone");
        EXPECT_EQ(LabelText(dialog, Mp3::kPresetFormat), "(MPEG 2.5, 16 kbps, Mono)");
        MoveSlider(dialog, Mp3::kPresetSlider, 9);
        EXPECT_EQ(LabelText(dialog, Mp3::kPresetName), "Studio");
        MoveSlider(dialog, Mp3::kPresetSlider, -3);
        EXPECT_EQ(LabelText(dialog, Mp3::kPresetName), "Tape");
        // The tag list's rows run opposite to the stored tag type: type 2 shows the first row, and
        // the last row, "No tag", is stored as 0.
        EXPECT_EQ(Rows(dialog, Mp3::kTagList),
                  (std::vector<std::string>{"ID3 version 2", "ID3 version 1", "No tag"}));
        EXPECT_EQ(Shown(dialog, Mp3::kTagList), "ID3 version 2");
        ChooseText(dialog, Mp3::kTagList, "No tag");
        EXPECT_FALSE(Checked(dialog, Mp3::kVarBitRate));
        ClickControl(dialog, Mp3::kVarBitRate);
        ClickControl(dialog, IDOK);
    });
    // The encoder stays LAME, the slider's final 7 becomes the quality, "No tag" stores 0 and the
    // ticked box stores 1.
    EXPECT_EQ(prefs_->FormatMP3Encoder, MP3_ENCODER_LAME);
    EXPECT_EQ(prefs_->FormatMP3Quality, 7);
    EXPECT_EQ(prefs_->FormatMP3TagType, 0);
    EXPECT_EQ(prefs_->FormatMP3VarBitRate, 1);
}

TEST_F(FormatDialogsTest, CancelEscapeAndTheCloseBoxChangeNothing) {
    prefs_->FormatWAVQuality = 1;
    prefs_->FormatMP3Quality = 9;
    prefs_->FormatWMAQuality = 7;
    for (const ELeave how : {ELeave::kCancel, ELeave::kCloseBox, ELeave::kEscape}) {
        SCOPED_TRACE(static_cast<int>(how));
        // Each dialog is changed before it is left, so a write-back on any path other than OK
        // would show in the checks below.
        const int expected = how == ELeave::kCloseBox ? 0 : IDCANCEL;
        EXPECT_EQ(Run<Mp3>([&](QWidget* dialog) {
                      MoveSlider(dialog, Mp3::kPresetSlider, -3);
                      ClickControl(dialog, Mp3::kVarBitRate);
                      Leave(dialog, how);
                  }),
                  expected);
        EXPECT_EQ(Run<Wave>([&](QWidget* dialog) {
                      ClickControl(dialog, Wave::kUserSpecified);
                      ClickControl(dialog, Wave::kMono);
                      ClickControl(dialog, Wave::kUseTags);
                      Leave(dialog, how);
                  }),
                  expected);
        EXPECT_EQ(Run<Wma>([&](QWidget* dialog) {
                      MoveSlider(dialog, Wma::kPresetSlider, -2);
                      ClickControl(dialog, Wma::kUseTags);
                      Leave(dialog, how);
                  }),
                  expected);
        // FormatWAVChannels, FormatWAVUseTags and FormatWMAUseTags are not set here, so their
        // expected values are those the fixture's fresh CPreferences started with; the same checks
        // run after each way of leaving.
        EXPECT_EQ(prefs_->FormatMP3Quality, 9);
        EXPECT_EQ(prefs_->FormatMP3VarBitRate, 0);
        EXPECT_EQ(prefs_->FormatWAVQuality, 1);
        EXPECT_EQ(prefs_->FormatWAVChannels, 2);
        EXPECT_EQ(prefs_->FormatWAVUseTags, 1);
        EXPECT_EQ(prefs_->FormatWMAQuality, 7);
        EXPECT_EQ(prefs_->FormatWMAUseTags, 1);
    }
}

// Quality 1 is CD quality and 2 is user specified, as the radio checks show; in both CD cases OK
// stores 44100 Hz, stereo, 16 bit whatever the disabled user controls display, while user
// specified stores what was chosen.
TEST_F(FormatDialogsTest, WaveAtCdQualityStoresCdValuesAndUserSettingsStoreWhatIsShown) {
    struct {
        int quality;
        int rate;
        int channels;
        int bits;
        int click;  // 0: leave the quality as it opened
        int expectedQuality;
        int expectedRate;
        int expectedChannels;
        int expectedBits;
    } const cases[] = {
        // The user's controls show 22050 Hz mono 8 bit, disabled: CD quality
        // stores its own values.
        {2, 22050, 1, 8, Wave::kCdQuality, 1, 44100, 2, 16},
        {1, 22050, 1, 8, 0, 1, 44100, 2, 16},
        {1, 44100, 2, 16, Wave::kUserSpecified, 2, 22050, 1, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quality << " " << c.click);
        prefs_->FormatWAVQuality = c.quality;
        prefs_->FormatWAVSampleRate = c.rate;
        prefs_->FormatWAVChannels = c.channels;
        prefs_->FormatWAVBitRate = c.bits;
        Run<Wave>([&](QWidget* dialog) {
            const bool cd = c.quality == 1;
            EXPECT_EQ(Checked(dialog, Wave::kCdQuality), cd);
            EXPECT_EQ(Checked(dialog, Wave::kUserSpecified), !cd);
            EXPECT_EQ(Shown(dialog, Wave::kRateList), std::to_string(c.rate) + " Hz");
            EXPECT_EQ(Checked(dialog, Wave::kStereo), c.channels == 2);
            EXPECT_EQ(Checked(dialog, Wave::kMono), c.channels == 1);
            EXPECT_EQ(Checked(dialog, Wave::kBits16), c.bits == 16);
            EXPECT_EQ(Checked(dialog, Wave::kBits8), c.bits == 8);
            // With CD quality every user control is disabled and only the explanation for CD
            // quality is enabled; user specified flips both.
            for (int id : {Wave::kRateText, Wave::kRateList, Wave::kModeText, Wave::kStereo, Wave::kMono,
                           Wave::kBitsText, Wave::kBits16, Wave::kBits8}) {
                EXPECT_EQ(Enabled(dialog, id), !cd) << id;
            }
            EXPECT_EQ(Enabled(dialog, Wave::kWhyCdQuality), cd);
            // A click of 0 leaves the radios as they opened; after switching to user specified the
            // test picks 22050 Hz, mono and 8 bit.
            if (c.click != 0) ClickControl(dialog, c.click);
            if (c.click == Wave::kUserSpecified) {
                EXPECT_FALSE(Enabled(dialog, Wave::kWhyCdQuality));
                ChooseText(dialog, Wave::kRateList, "22050 Hz");
                ClickControl(dialog, Wave::kMono);
                ClickControl(dialog, Wave::kBits8);
            }
            if (c.click == Wave::kCdQuality) {
                EXPECT_FALSE(Enabled(dialog, Wave::kRateList));
            }
            ClickControl(dialog, IDOK);
        });
        EXPECT_EQ(prefs_->FormatWAVQuality, c.expectedQuality);
        EXPECT_EQ(prefs_->FormatWAVSampleRate, c.expectedRate);
        EXPECT_EQ(prefs_->FormatWAVChannels, c.expectedChannels);
        EXPECT_EQ(prefs_->FormatWAVBitRate, c.expectedBits);
    }
    // The tags box.
    prefs_->FormatWAVUseTags = 1;
    // The tags box opened checked from the stored 1, and one click plus OK stores 0.
    Run<Wave>([&](QWidget* dialog) {
        EXPECT_TRUE(Checked(dialog, Wave::kUseTags));
        ClickControl(dialog, Wave::kUseTags);
        ClickControl(dialog, IDOK);
    });
    EXPECT_EQ(prefs_->FormatWAVUseTags, 0);
}

// Slider position p stands for offered[p - 1], so positions 1 to n run over the media module's
// offered presets in order, and the stored quality is a preset value, not a position.
TEST_F(FormatDialogsTest, TheWmaSliderRunsOverTheOfferedPresetsAndOkStoresThePresetsFormat) {
    const std::vector<std::int32_t> offered = OfferedWMAPresets();
    ASSERT_GE(offered.size(), 2u) << "the media module offers too few WMA formats";
    prefs_->FormatWMAQuality = 7;
    prefs_->FormatWMAUseTags = 1;
    Run<Wma>([&](QWidget* dialog) {
        auto* slider = FindControl<QSlider>(dialog, Wma::kPresetSlider);
        EXPECT_EQ(slider->minimum(), 1);
        EXPECT_EQ(slider->maximum(), static_cast<int>(offered.size()));
        // Checks that the stored preset 7 opened at its own position in the offered list.
        EXPECT_EQ(offered[static_cast<std::size_t>(slider->value() - 1)], 7);
        // The settings of the preset, the last text written there, after
        // their caption.
        EXPECT_EQ(LabelText(dialog, Wma::kPresetCaption), "Quality:");
        // The caption must end left of where the preset text begins, so the two labels don't
        // overlap.
        EXPECT_LT(FindControl(dialog, Wma::kPresetCaption)->geometry().right(),
                  FindControl(dialog, Wma::kPresetText)->geometry().left());
        EXPECT_EQ(LabelText(dialog, Wma::kPresetText), "(WMA 128 kbps, 44.100 kHz, Stereo)");
        EXPECT_TRUE(Checked(dialog, Wma::kUseTags));
        // From position p, p - 1 left steps end on the first offered preset.
        MoveSlider(dialog, Wma::kPresetSlider, -(slider->value() - 1));
        EXPECT_EQ(LabelText(dialog, Wma::kPresetText).find("(WMA "), 0u) << LabelText(dialog, Wma::kPresetText);
        EXPECT_NE(LabelText(dialog, Wma::kPresetText), "(WMA 128 kbps, 44.100 kHz, Stereo)");
        ClickControl(dialog, Wma::kUseTags);
        ClickControl(dialog, IDOK);
    });
    // The expected rate and channels are computed by GetFormatFromPreset for the first offered
    // preset, so the check holds whatever that preset is; the quality stores the preset value
    // itself.
    CConv2FileFormat lowest(WAVE_FORMAT_PCM);
    GetFormatFromPreset(&lowest, offered.front(), TAG_TYPE_NONE);
    EXPECT_EQ(prefs_->FormatWMAQuality, offered.front());
    EXPECT_EQ(prefs_->FormatWMASampleRate, static_cast<int>(lowest.nSamplesPerSec));
    EXPECT_EQ(prefs_->FormatWMAChannels, lowest.nChannels);
    EXPECT_EQ(prefs_->FormatWMABitRate, 16);
    EXPECT_EQ(prefs_->FormatWMAUseTags, 0);
}

TEST_F(FormatDialogsTest, WithoutWmaConversionThePageOffersNoWmaAndTheWmaDialogIsDisabled) {
    // The variable is set before UseModules so its probe sees it; UseModules({}) keeps the
    // TModules defaults, LAME and the media module present, so only the variable turns WMA
    // conversion off.
    setenv("SONGSMITH_WMA_SUPPORT", "0", 1);
    UseModules({});
    ASSERT_EQ(ConversionToWMAAllowed(), 0);
    // With a non-WMA format stored, no WMA row is offered at all.
    prefs_->RipFormat = 85;
    RunPrefs([&](QWidget* dialog) {
        EXPECT_EQ(Rows(dialog, CRipPrefsPage::kFormatList), (std::vector<std::string>{"MP3", "WAVE"}));
        EXPECT_EQ(Shown(dialog, CRipPrefsPage::kFormatList), "MP3");
        ClickControl(dialog, IDCANCEL);
    });
    // A stored WMA is shown as what it is, not as another format.
    prefs_->RipFormat = 353;
    RunPrefs([&](QWidget* dialog) {
        EXPECT_EQ(Rows(dialog, CRipPrefsPage::kFormatList), (std::vector<std::string>{"MP3", "WAVE", "WMA (n/a)"}));
        EXPECT_EQ(Shown(dialog, CRipPrefsPage::kFormatList), "WMA (n/a)");
        ClickControl(dialog, IDCANCEL);
    });
    prefs_->FormatWMAQuality = 5;
    prefs_->FormatWMAUseTags = 1;
    // Every WMA setting is disabled but OK stays enabled, and confirming writes back the stored
    // quality and tags box; rate and channels read 44100 and 2 afterwards.
    Run<Wma>([&](QWidget* dialog) {
        for (int id : {Wma::kUseTags, Wma::kPresetSlider, Wma::kPresetText, Wma::kBestQuality, Wma::kLargestSize,
                       Wma::kWorstQuality, Wma::kSmallestSize}) {
            EXPECT_FALSE(Enabled(dialog, id)) << id;
        }
        // The stored choice stays shown, so confirming keeps it.
        EXPECT_TRUE(Checked(dialog, Wma::kUseTags));
        EXPECT_TRUE(Enabled(dialog, IDOK));
        testsupport::SaveWidgetPng(dialog, "prefs_wma_disabled");
        ClickControl(dialog, IDOK);
    });
    EXPECT_EQ(prefs_->FormatWMAQuality, 5);
    EXPECT_EQ(prefs_->FormatWMAUseTags, 1);
    EXPECT_EQ(prefs_->FormatWMASampleRate, 44100);
    EXPECT_EQ(prefs_->FormatWMAChannels, 2);
}

// A format dialog's OK writes prefs_ at once; cancelling the preferences dialog afterwards neither
// undoes that nor writes the store, which changes only at the next Save.
TEST_F(FormatDialogsTest, AFormatDialogsOkOutlivesCancellingThePreferencesAndReachesTheStoreWithTheNextSave) {
    prefs_->RipFormat = 1;
    prefs_->FormatWAVQuality = 1;
    prefs_->Save(HKEY_CURRENT_USER);
    const TStoredValues before = ReadStoredValues();
    const int result = RunPrefs([&](QWidget* dialog) {
        // run reports 1 when the click on the Rip page's Settings succeeds; drive works on the
        // WAVE dialog that the click opens and closes it with OK.
        RunModal([&] { return ClickControl(In(dialog), CRipPrefsPage::kSettings) ? 1 : 0; },
                 [&](QWidget* wave) {
                     ClickControl(wave, Wave::kUserSpecified);
                     ChooseText(wave, Wave::kRateList, "22050 Hz");
                     ClickControl(wave, Wave::kMono);
                     ClickControl(wave, Wave::kBits8);
                     ClickControl(wave, IDOK);
                 });
        ClickControl(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(prefs_->FormatWAVQuality, 2);
    EXPECT_EQ(prefs_->FormatWAVSampleRate, 22050);
    EXPECT_EQ(prefs_->FormatWAVChannels, 1);
    EXPECT_EQ(prefs_->FormatWAVBitRate, 8);
    // Cancel saved nothing; the next save stores the dialog's values.
    EXPECT_EQ(ChangedValueNames(before, ReadStoredValues()), std::set<std::string>{});
    // The store now differs in exactly the four WAVE values the dialog set.
    prefs_->Save(HKEY_CURRENT_USER);
    EXPECT_EQ(ChangedValueNames(before, ReadStoredValues()),
              (std::set<std::string>{"FormatWAVBitRate", "FormatWAVChannels", "FormatWAVQuality",
                                        "FormatWAVSampleRate"}));
    // A fresh CPreferences loaded from the store confirms that the values round-trip.
    CPreferences fresh;
    fresh.Load(HKEY_CURRENT_USER);
    EXPECT_EQ(fresh.FormatWAVSampleRate, 22050);
    EXPECT_EQ(fresh.FormatWAVChannels, 1);
}

TEST_F(FormatDialogsTest, TheLinkOpensTheEncoderProjectsPageOnlyWhenReleasedOnItsText) {
    std::vector<std::string> opened;
    // The hook records each URL instead of opening a browser and reports success; it captures the
    // local vector by reference, so the previous hook is put back before opened goes out of scope.
    const LaunchBrowserHook previous = SetLaunchBrowserHook([&](const char* url) {
        opened.emplace_back(url);
        return true;
    });
    Run<Mp3>([&](QWidget* dialog) {
        QWidget* link = FindControl(dialog, Mp3::kLink);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        // A click at (4, 4) of the dialog, off the link, must open nothing; the next click lands 3
        // pixels into the link at half its height.
        QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        EXPECT_TRUE(opened.empty());
        QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, QPoint(3, link->height() / 2));
        ClickControl(dialog, IDCANCEL);
    });
    SetLaunchBrowserHook(previous);
    // Exactly one URL, the dialog's kEncoderProjectUrl, was opened.
    EXPECT_EQ(opened, std::vector<std::string>{Mp3::kEncoderProjectUrl});
}

TEST_F(FormatDialogsTest, EachDialogShowsItsControlsUnclippedCentredOverItsParent) {
    // Each dialog's centre must lie within 4 pixels, summed over both axes, of parent_'s centre;
    // its controls must be unclipped, and a picture is saved before Cancel closes it.
    const auto check = [&](QWidget* dialog, const char* picture) {
        const QPoint middle = parent_.geometry().center();
        EXPECT_LE((dialog->geometry().center() - middle).manhattanLength(), 4);
        ExpectUnclipped(dialog);
        testsupport::SaveWidgetPng(dialog, picture);
        ClickControl(dialog, IDCANCEL);
    };
    Run<Mp3>([&](QWidget* dialog) { check(dialog, "prefs_mp3_settings"); });
    // Quality 2 is user specified, so the WAVE picture shows its rate, mode and bits controls
    // enabled.
    prefs_->FormatWAVQuality = 2;
    Run<Wave>([&](QWidget* dialog) { check(dialog, "prefs_wave_settings"); });
    Run<Wma>([&](QWidget* dialog) { check(dialog, "prefs_wma_settings"); });
}

}  // namespace
