// The preferences dialog over the real main window, driven offscreen by
// control id with scripted answers to its questions: which page opens, what
// OK, Cancel and the close box leave in the preferences and the registry
// store, the General page's engine and log switches, the Clipboard page's
// masks, help by row, and pictures of the frame.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QToolBar>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "filekit/log.h"
#include "filekit/reg_key.h"
#include "platform/last_error.h"
#include "platform/registry_store.h"
#include "songsmith/app/help_pages.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/app/ui/prefs_dialog.h"
#include "songsmith/app/ui/tests/prefs_dialog_fixture.h"
#include "songsmith/testsupport/fake_ui_services.h"
#include "testsupport/gui_input.h"
#include "testsupport/widget_png.h"

namespace {

using testsupport::ClickControl;
using testsupport::FindControl;

// Control ids of the dialog's pages and of the General page's boxes and radios, as found by
// FindControl and clicked by ClickControl.
constexpr int kGeneralPage = 264;
constexpr int kClipboardPage = 267;
constexpr int kSmallToolbar = 1301;
constexpr int kLogBox = 1303;
constexpr int kZentRadio = 1483;
constexpr int kGoldenHawkRadio = 1484;
constexpr int kZentLogBox = 1507;
constexpr int kAccessBox = 1436;
// Indexed by list row. Row 0 is General and row 1 is Clipboard; the tests also rely on row 3 being
// 262 and row 4 being 265.
constexpr int kPageIds[] = {264, 267, 263, 262, 265, 266};

// Flushes the registry store to its file and returns the file's raw bytes, so a test can compare
// the store byte for byte.
std::string StoreFileBytes() {
    // Saved first, so the file reflects what is in memory.
    RegistryStoreSave();
    std::ifstream in(RegistryStoreFilePath(HKEY_CURRENT_USER), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The ids of the pages shown.
std::vector<int> ShownPages(QWidget* dialog) {
    // Only visible pages are listed, and an id not found is skipped; with one page in front the
    // result holds a single id.
    std::vector<int> shown;
    for (int id : kPageIds) {
        QWidget* page = FindControl(dialog, id);
        if (page != nullptr && page->isVisible()) shown.push_back(id);
    }
    return shown;
}

void SelectRow(QWidget* dialog, int row) {
    FindControl<QListWidget>(dialog, kPrefsPageList)->setCurrentRow(row);
}

// Both helpers assume the control exists.
bool Checked(QWidget* dialog, int id) { return FindControl<QAbstractButton>(dialog, id)->isChecked(); }
bool Enabled(QWidget* dialog, int id) { return FindControl(dialog, id)->isEnabled(); }

// A page that records when it applies and answers as told.
class CRecordingPage : public CPrefsPage {
public:
    // Appends its index to the test's vector when applied and returns answer, where false is a
    // failing page. The vector is held by reference and must outlive the page.
    CRecordingPage(CPrefsDialog& owner, int index, bool answer, std::vector<int>& applied)
        : CPrefsPage(owner), index_(index), answer_(answer), applied_(applied) {}
    bool Apply() override {
        applied_.push_back(index_);
        return answer_;
    }

private:
    int index_;
    bool answer_;
    std::vector<int>& applied_;
};

using PrefsDialogTest = PrefsDialogFixture;

// Stored indices 9 and -1 lie outside the six rows and open General at row 0.
TEST_F(PrefsDialogTest, OpensTheStoredPageWithItsRowAndConfirmingStoresThePageLastShown) {
    struct {
        int stored;
        int page;
        int row;
        std::string title;
    } const cases[] = {
        {3, 262, 3, "Ripping Preferences"},
        {1, kClipboardPage, 1, "Clipboard Preferences"},
        {0, kGeneralPage, 0, "General Preferences"},
        {9, kGeneralPage, 0, "General Preferences"},
        {-1, kGeneralPage, 0, "General Preferences"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs_->CurrentPrefPage = c.stored;
        const int result = Run([&](QWidget* dialog, CPrefsDialog& object) {
            auto* list = FindControl<QListWidget>(dialog, kPrefsPageList);
            ASSERT_EQ(list->selectedItems().size(), 1);
            EXPECT_EQ(list->row(list->selectedItems().front()), c.row);
            EXPECT_EQ(ShownPages(dialog), std::vector<int>{c.page});
            EXPECT_EQ(object.Title().toStdString(), c.title);
            // Centred over the main window, to the rounding of either size.
            const QPoint middle = main_->Window()->geometry().center();
            // The dialog's centre may lie at most 4 pixels from the main window's centre, measured
            // as x plus y distance.
            EXPECT_LE((dialog->geometry().center() - middle).manhattanLength(), 4);
            // Another row brings its page forward, alone.
            SelectRow(dialog, 4);
            EXPECT_EQ(ShownPages(dialog), std::vector<int>{265});
            SelectRow(dialog, 1);
            EXPECT_EQ(ShownPages(dialog), std::vector<int>{kClipboardPage});
            EXPECT_EQ(object.Title().toStdString(), "Clipboard Preferences");
            // OK with Clipboard last shown, so every case ends by storing page 1, whatever page it
            // opened on.
            ClickControl(dialog, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(prefs_->CurrentPrefPage, 1);
    }
    // The rows, in their order; the Rip row reads its keyed text.
    prefs_->CurrentPrefPage = 3;
    // Cancelled, so this run leaves the stored page at 3.
    Run([](QWidget* dialog, CPrefsDialog&) {
        auto* list = FindControl<QListWidget>(dialog, kPrefsPageList);
        std::vector<std::string> rows;
        for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
        EXPECT_EQ(rows, (std::vector<std::string>{"General", "Clipboard", "Burning CDs", "Ripping",
                                                  "Importing", "Remote Database"}));
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Preferences");
        ClickControl(dialog, IDCANCEL);
    });
}

TEST_F(PrefsDialogTest, CancelAndTheCloseBoxLeaveTheStoreByteForByte) {
    prefs_->CurrentPrefPage = 0;
    prefs_->Save(HKEY_CURRENT_USER);
    // The baseline is taken after an explicit save, so only the dialog could change the file.
    const std::string before = StoreFileBytes();
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        const int result = Run([&](QWidget* dialog, CPrefsDialog&) {
            // Changes General's small toolbar, log box and engine radio, and Clipboard boxes 1299
            // and 1300. Cancel and the close box must both discard every one of them.
            ClickControl(dialog, kSmallToolbar);
            ClickControl(dialog, kLogBox);
            ClickControl(dialog, kZentRadio);
            SelectRow(dialog, 1);
            ClickControl(dialog, 1299);
            ClickControl(dialog, 1300);
            if (closeBox) {
                dialog->close();
            } else {
                ClickControl(dialog, IDCANCEL);
            }
        });
        EXPECT_EQ(result, IDCANCEL);
        // Neither way out writes anything to the store, not even the page last shown.
        EXPECT_EQ(StoreFileBytes(), before);
        EXPECT_EQ(prefs_->ShowSmallToolbar, 0);
        EXPECT_EQ(prefs_->bLogOn, 1);
        // copyFlags keeps its starting 7, so both Clipboard clicks were discarded.
        EXPECT_EQ(prefs_->copyFlags, 7);
        EXPECT_EQ(prefs_->CurrentPrefPage, 0);
        EXPECT_EQ(prefs_->WhichBurningEngine, kEngineGoldenHawk);
    }
    // No question was asked, not even for the engine change.
    EXPECT_TRUE(ui_.MessageKeys().empty());
}

TEST_F(PrefsDialogTest, OkStoresExactlyTheChangedValuesAndTheToolbarShrinksAtOnce) {
    prefs_->CurrentPrefPage = 0;
    prefs_->Save(HKEY_CURRENT_USER);
    // A snapshot of every stored value, so the test can check that exactly three names changed.
    const TStoredValues before = ReadStoredValues();
    const int result = Run([](QWidget* dialog, CPrefsDialog&) {
        ClickControl(dialog, kSmallToolbar);
        SelectRow(dialog, 1);
        ClickControl(dialog, 1300);
        ClickControl(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(ChangedValueNames(before, ReadStoredValues()),
              (std::set<std::string>{"ShowSmallToolbar", "copyFlags", "CurrentPrefPage"}));

    CPreferences fresh;
    fresh.Load(HKEY_CURRENT_USER);
    EXPECT_EQ(fresh.ShowSmallToolbar, 1);
    // 1300 is the artist box with mask 8; added to the starting 7 it gives 15.
    EXPECT_EQ(fresh.copyFlags, 7 | 8);
    EXPECT_EQ(fresh.CurrentPrefPage, 1);

    // The toolbar was rebuilt with the small buttons before anything else ran.
    QToolBar* toolbar = main_->Toolbar().Window();
    ASSERT_NE(toolbar, nullptr);
    // The rebuilt toolbar uses the small icon size, 30 by 16.
    EXPECT_EQ(toolbar->iconSize(), QSize(30, 16));
    EXPECT_TRUE(main_->Window()->isVisible());
}

TEST_F(PrefsDialogTest, TheLogBoxAloneSwitchesLoggingAtOnceAndTheProgramRunsOn) {
    // The live logging state before the test, restored at the end.
    const int was = LoggingNow();
    for (int start : {1, 0}) {
        SCOPED_TRACE(start);
        prefs_->bLogOn = start;
        // Brings the live log in line with the preference before the dialog opens.
        LogOn(start);
        prefs_->CurrentPrefPage = 0;
        const int result = Run([](QWidget* dialog, CPrefsDialog&) {
            ClickControl(dialog, kLogBox);
            ClickControl(dialog, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        // One click flips both the preference and the live log.
        EXPECT_EQ(prefs_->bLogOn, 1 - start);
        EXPECT_EQ(LoggingNow(), 1 - start);
        EXPECT_TRUE(main_->Window()->isVisible());
    }
    // The log change asks no question.
    EXPECT_TRUE(ui_.MessageKeys().empty());
    LogOn(was);
}

TEST_F(PrefsDialogTest, TheEngineInUseChoosesTheRadioAndTheRadiosEnableTheirBoxes) {
    struct {
        int inUse;
        int stored;
    } const cases[] = {{kEngineZent, kEngineGoldenHawk}, {kEngineGoldenHawk, kEngineZent},
                       {kEngineNotChosen, kEngineZent}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inUse);
        platter_->burningEngine = c.inUse;
        prefs_->WhichBurningEngine = c.stored;
        prefs_->CurrentPrefPage = 0;
        Run([&](QWidget* dialog, CPrefsDialog&) {
            const bool zent = c.inUse == kEngineZent;
            EXPECT_EQ(Checked(dialog, kZentRadio), zent);
            EXPECT_EQ(Checked(dialog, kGoldenHawkRadio), !zent);
            EXPECT_EQ(Enabled(dialog, kZentLogBox), zent);
            EXPECT_EQ(Enabled(dialog, kAccessBox), !zent);
            // Each radio click enables its own box: the Zent log box under kZentRadio, the access
            // box otherwise.
            for (int radio : {kGoldenHawkRadio, kZentRadio, kGoldenHawkRadio}) {
                ClickControl(dialog, radio);
                EXPECT_EQ(Enabled(dialog, kZentLogBox), radio == kZentRadio);
                EXPECT_EQ(Enabled(dialog, kAccessBox), radio != kZentRadio);
            }
            ClickControl(dialog, IDCANCEL);
        });
    }
}

TEST_F(PrefsDialogTest, TheEnginesOwnLogKeepsItsValueWhileItsBoxIsDisabled) {
    // Under kEngineGoldenHawk the Zent log box is disabled, yet it still shows checked and OK
    // keeps bZentLogging at 1.
    for (int inUse : {kEngineGoldenHawk, kEngineZent}) {
        SCOPED_TRACE(inUse);
        platter_->burningEngine = inUse;
        prefs_->WhichBurningEngine = inUse;
        prefs_->bZentLogging = 1;
        prefs_->CurrentPrefPage = 0;
        Run([](QWidget* dialog, CPrefsDialog&) {
            EXPECT_TRUE(Checked(dialog, kZentLogBox));
            ClickControl(dialog, IDOK);
        });
        EXPECT_EQ(prefs_->bZentLogging, 1);
    }
    // Under its engine the box switches the log.
    prefs_->CurrentPrefPage = 0;
    // The last pass left kEngineZent in use, so the box is enabled and one click clears the log.
    Run([](QWidget* dialog, CPrefsDialog&) {
        ClickControl(dialog, kZentLogBox);
        ClickControl(dialog, IDOK);
    });
    EXPECT_EQ(prefs_->bZentLogging, 0);
}

TEST_F(PrefsDialogTest, ANewEngineOrDriveAccessIsStoredOnlyWhenTheUserLetsTheProgramClose) {
    struct {
        int click;
        const char* question;
        int answer;
    } const cases[] = {
        {kZentRadio, "PFD_EngineChanged", IDCANCEL},
        {kAccessBox, "PFD_ASPIChanged", IDCANCEL},
        {kAccessBox, "PFD_ASPIChanged", IDOK},
        {kZentRadio, "PFD_EngineChanged", IDOK},
    };
    // Each case changes the engine or the drive access, presses OK and answers the question.
    // Cancel restores the page, while OK stores the change, asks PFD_ASPIChangedRem and closes the
    // main window.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question + std::string(c.answer == IDOK ? " OK" : " Cancel"));
        prefs_->CurrentPrefPage = 0;
        prefs_->WhichBurningEngine = kEngineGoldenHawk;
        prefs_->UseMarovelleASPI = 0;
        // Reshown because an earlier case answered OK and left the window closed.
        if (!main_->Window()->isVisible()) main_->Show();
        testsupport::CFakeUiServices ui;
        // Scripted answers for this case's question keys, in the order they are asked.
        ui.ExpectMessage(c.question, c.answer);
        if (c.answer == IDOK) ui.ExpectMessage("PFD_ASPIChangedRem", IDOK);
        const int result = Run([&](QWidget* dialog, CPrefsDialog&) {
            ClickControl(dialog, c.click);
            ClickControl(dialog, IDOK);
            if (c.answer != IDOK) {
                // The page is back as it opened.
                EXPECT_TRUE(Checked(dialog, kGoldenHawkRadio));
                EXPECT_FALSE(Checked(dialog, kZentRadio));
                EXPECT_FALSE(Checked(dialog, kAccessBox));
                EXPECT_TRUE(Enabled(dialog, kAccessBox));
                EXPECT_FALSE(Enabled(dialog, kZentLogBox));
            }
        });
        // The dialog returns IDOK whichever answer was given.
        EXPECT_EQ(result, IDOK);
        const bool stored = c.answer == IDOK;
        EXPECT_EQ(prefs_->WhichBurningEngine,
                  stored && c.click == kZentRadio ? kEngineZent : kEngineGoldenHawk);
        // Only an OK answer stores the change, both in prefs_ and in the registry store, as a
        // fresh load shows.
        EXPECT_EQ(prefs_->UseMarovelleASPI, stored && c.click == kAccessBox ? 1 : 0);
        CPreferences fresh;
        fresh.Load(HKEY_CURRENT_USER);
        EXPECT_EQ(fresh.WhichBurningEngine, prefs_->WhichBurningEngine);
        EXPECT_EQ(fresh.UseMarovelleASPI, prefs_->UseMarovelleASPI);
        // The main window closed through its own close, after the dialog.
        EXPECT_EQ(main_->Window()->isVisible(), !stored);
    }
}

TEST_F(PrefsDialogTest, AFailingPageKeepsTheDialogOpenAfterEveryPageAppliedAndTheStoreSaved) {
    std::vector<int> applied;
    prefs_->CurrentPrefPage = 0;
    // prepare swaps pages 2 to 5 for recording pages, with page 4 failing; pages 0 and 1 keep
    // their real pages.
    const int result = Run(
        [&](QWidget* dialog, CPrefsDialog&) {
            ClickControl(dialog, kSmallToolbar);
            ClickControl(dialog, IDOK);
            EXPECT_TRUE(dialog->isVisible());
            // Every replaced page applied in index order, including page 5 after the failure, and
            // the store already holds the General change.
            EXPECT_EQ(applied, (std::vector<int>{2, 3, 4, 5}));
            CPreferences fresh;
            fresh.Load(HKEY_CURRENT_USER);
            EXPECT_EQ(fresh.ShowSmallToolbar, 1);
            ClickControl(dialog, IDCANCEL);
        },
        [&](CPrefsDialog& dialog) {
            for (int index = 2; index < CPrefsDialog::kPageCount; ++index)
                dialog.SetPage(index, std::make_unique<CRecordingPage>(dialog, index, index != 4, applied));
        });
    EXPECT_EQ(result, IDCANCEL);
    // Cancel after the failed OK does not undo what that OK applied.
    EXPECT_EQ(prefs_->ShowSmallToolbar, 1);
}

TEST_F(PrefsDialogTest, HelpAsksForTheContextOfTheSelectedRowAndNothingWithoutOne) {
    prefs_->CurrentPrefPage = 0;
    Run([](QWidget* dialog, CPrefsDialog&) {
        // One Help click per row, then one with no row selected, which must ask for nothing.
        for (int row = 0; row < CPrefsDialog::kPageCount; ++row) {
            SelectRow(dialog, row);
            ClickControl(dialog, kPrefsHelpButton);
        }
        FindControl<QListWidget>(dialog, kPrefsPageList)->clearSelection();
        ClickControl(dialog, kPrefsHelpButton);
        ClickControl(dialog, IDCANCEL);
    });
    std::vector<int> contexts;
    for (const testsupport::TUiCall& call : ui_.Calls())
        if (call.kind == "help context") contexts.push_back(call.number);
    // Six contexts, one per row and in row order; the click without a selection added none.
    EXPECT_EQ(contexts, (std::vector<int>{9, 10, 11, 12, 13, 14}));
    // Each of them has its place in the shipped help.
    std::ifstream in(HelpIndexPath());
    std::stringstream index;
    index << in.rdbuf();
    // Each context's anchor must appear as an id attribute in the shipped help index.
    for (int context : contexts)
        EXPECT_NE(index.str().find("id=\"" + HelpContextAnchor(context) + "\""), std::string::npos) << context;
}

TEST_F(PrefsDialogTest, EveryCopyFlagsValueRoundTripsThroughTheClipboardPage) {
    // The boxes and their masks: name 1, number 2, length 4, artist 8.
    const std::pair<int, int> boxes[] = {{1297, 2}, {1298, 4}, {1299, 1}, {1300, 8}};
    // All 16 combinations of the four masks.
    for (int value = 0; value < 16; ++value) {
        SCOPED_TRACE(value);
        prefs_->copyFlags = value;
        prefs_->CurrentPrefPage = 1;
        // The page shows the value; the boxes are then set to its complement.
        Run([&](QWidget* dialog, CPrefsDialog&) {
            for (const auto& [id, mask] : boxes) {
                EXPECT_EQ(Checked(dialog, id), (value & mask) != 0) << id;
                // Clicking every box once flips it, so OK stores the complement. For example, 5
                // (name 1 plus length 4) becomes 15 - 5 = 10 (number 2 plus artist 8).
                ClickControl(dialog, id);
            }
            ClickControl(dialog, IDOK);
        });
        EXPECT_EQ(prefs_->copyFlags, 15 - value);
        CPreferences fresh;
        fresh.Load(HKEY_CURRENT_USER);
        EXPECT_EQ(fresh.copyFlags, 15 - value);
    }
}

TEST_F(PrefsDialogTest, TheFrameShowsEachPageUnclippedUnderItsShadedTitle) {
    for (int page : {0, 1}) {
        prefs_->CurrentPrefPage = page;
        Run([&](QWidget* dialog, CPrefsDialog&) {
            QWidget* title = FindControl(dialog, kPrefsTitle);
            const QImage band = title->grab().toImage();
            const QColor face = title->palette().color(QPalette::Button);
            // Darkens a channel by 32; a channel below 32 is left as it is.
            const auto shade = [](int channel) { return channel < 32 ? channel : channel - 32; };
            // Reads the pixel two in from the left and two up from the bottom of the title band.
            EXPECT_EQ(band.pixelColor(2, band.height() - 2).rgb(),
                      QColor(shade(face.red()), shade(face.green()), shade(face.blue())).rgb());
            QWidget* shown = FindControl(dialog, kPageIds[page]);
            // The pages fill the room under the title, 8 pixels below it,
            // down to the bottom of the list.
            const QRect holder = shown->parentWidget()->geometry();
            const QRect list = FindControl(dialog, kPrefsPageList)->geometry();
            EXPECT_EQ(holder.left(), title->geometry().left());
            EXPECT_EQ(holder.right(), title->geometry().right());
            // The holder starts 8 pixels under the title's last row; bottom() is inclusive, hence
            // the + 1.
            EXPECT_EQ(holder.top(), title->geometry().bottom() + 1 + 8);
            EXPECT_EQ(holder.bottom(), list.bottom());
            // The shown page fills its holder exactly.
            EXPECT_EQ(shown->geometry(), QRect(QPoint(0, 0), holder.size()));
            for (QWidget* control : shown->findChildren<QWidget*>()) {
                SCOPED_TRACE(control->objectName().toStdString());
                const QRect inside = shown->rect();
                EXPECT_TRUE(inside.contains(control->geometry())) << "past the page's edge";
                const auto* label = qobject_cast<QLabel*>(control);
                // Word-wrapped labels are judged by the height they need at their width, and all
                // other controls by their hint width.
                if (label != nullptr && label->wordWrap()) {
                    EXPECT_LE(label->heightForWidth(label->width()), label->height());
                } else {
                    EXPECT_LE(control->sizeHint().width(), control->width());
                }
            }
            testsupport::SaveWidgetPng(dialog, page == 0 ? "prefs_general" : "prefs_clipboard");
            ClickControl(dialog, IDCANCEL);
        });
    }
}

}  // namespace
