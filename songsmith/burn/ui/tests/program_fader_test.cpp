// The running program's Fader command and toolbar button: each opens the
// fader settings dialog over the main window, and what the dialog confirms
// becomes the program's transition settings and outdates the session's
// converted files.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include "platform/message_box.h"
#include "platter/types.h"
#include "songsmith/app/ui/tests/program_fixture.h"
#include "songsmith/burn/ui/fader_settings_dialog.h"
#include "songsmith/base/command_ids.h"
#include "songsmith/session/session_list.h"
#include "testsupport/gui_input.h"

namespace {

using ProgramFaderTest = ProgramFixture;
using Dlg = CFaderSettingsDlg;
using testsupport::ClickControl;
using testsupport::FindControl;

TEST_F(ProgramFaderTest, TheFaderCommandAndButtonOpenTheDialogWhoseOkTheProgramTakes) {
    struct TCase {
        int command;
        int radio;
        // The fields are, in order, transitionMode, gapMs and two further values; only the first
        // two are checked. Separate gives mode 1 and Mix gives mode 2, and the typed "2.5" becomes
        // 2500 ms.
        TFadePreferences expected;
    } cases[] = {{cmd::kFader, Dlg::kSeparate, {1, 2500, 2500, 1500}},
                 {cmd::kToolbarFader, Dlg::kMix, {2, 2500, 2500, 1500}}};
    TProgramOptions options = Options();
    options.whenShown = [&](CProgram& program) {
        // The cases run one after another in the same program, so the second case starts from the
        // first case's 2500 ms gap; in that case only the change from mode 1 to mode 2 shows that
        // the dialog's OK took effect.
        program.prefs.fadePreferences = {0, 1000, 2500, 1500};
        // Convert-first is cleared so the check after the loop sees only what the command set it
        // to.
        program.prefs.BurnerPrefs[kBurnerConvertFirst] = 0;
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.command);
            ASSERT_NE(program.sessionList, nullptr);
            // The flag is cleared before each case, so the check below shows that this case's OK
            // set it.
            program.sessionList->SetChangedSinceConversion(false);
            bool opened = false;
            testsupport::WhenModalShown([&](QWidget* dialog) {
                QCoreApplication::processEvents();
                // The dialog's object name holds its id as a number, so opened stays false if any
                // other modal box appears.
                opened = dialog->objectName() == QString::number(Dlg::kDialogId);
                ClickControl(dialog, c.radio);
                QLineEdit* gap = FindControl<QComboBox>(dialog, Dlg::kGapBox)->lineEdit();
                gap->selectAll();
                QTest::keyClicks(gap, QStringLiteral("2.5"));
                ClickControl(dialog, IDOK);
            });
            program.mainWindow.OnCommand(c.command);
            EXPECT_TRUE(opened);
            const TFadePreferences& fade = program.prefs.fadePreferences;
            EXPECT_EQ(fade.transitionMode, c.expected.transitionMode);
            EXPECT_EQ(fade.gapMs, c.expected.gapMs);
            EXPECT_TRUE(program.sessionList->ChangedSinceConversion());
        }
        // Mixed tracks need converted files unless the Zent engine writes.
        EXPECT_EQ(program.prefs.BurnerPrefs[kBurnerConvertFirst],
                  program.drives.Engine() == kEngineZent ? 0 : 1);
        // Closing the main window ends Run, which must then report kResultRan.
        program.mainWindow.Window()->close();
    };
    CProgram program(options);
    EXPECT_EQ(program.Run({}), CProgram::kResultRan);
}

}  // namespace
