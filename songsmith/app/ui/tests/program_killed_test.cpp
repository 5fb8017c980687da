// A setting changed in the running program is on disk soon after, so a run
// killed then (SIGKILL: no shut-down at all) loses none of it and the next
// start shows it as it was left. The killed run is this executable started
// again as a child, running the program through the fixture in this test's
// home and changing settings through its window; the next start is the
// program in this process.
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/registry_store.h"
#include "songsmith/app/ui/find_container_window.h"
#include "songsmith/app/ui/tests/program_fixture.h"
#include "songsmith/find/ui/find_tab.h"
#include "testsupport/gui_input.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace {

// Names the home of the run to be killed; set only for the child.
constexpr const char* kKilledRunHome = "SONGSMITH_KILLED_RUN_HOME";
// How long the child may take to start and show its window under the
// sanitizers on a loaded machine; a deadline, not a pause.
constexpr int kDeadlineMs = 120000;

// The search text the killed run types: letters of three scripts.
const QString kTyped = QString::fromUtf8("Ёлка ναι café");

using ProgramKilledTest = ProgramFixture;

// Keys as the window system delivers them, each carrying its letter (the
// test library's typing knows Latin-1 letters only).
void TypeLetters(QWidget* target, const QString& text) {
    for (const QChar letter : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(target, &release);
    }
}

CFindTab* FindPage(CProgram& program) {
    return program.mainWindow.TabPane()->GetFindTab();
}

// The line of the store's file for a number value.
std::string NumberLine(const char* name, unsigned number) {
    char line[128];
    std::snprintf(line, sizeof line, "\"%s\"=dword:%08x\n", name, number);
    return line;
}

// The run to be killed: it unticks "Also look for new songs" with a click,
// types a search and starts it, says "changed" and runs on until killed.
TEST_F(ProgramKilledTest, DISABLED_RunThatIsKilled) {
    const char* home = std::getenv(kKilledRunHome);
    if (home == nullptr) GTEST_SKIP() << "the child of AKilledRunLosesNoSettingChangedInIt";
    testsupport::CScopedEnv useHome("SONGSMITH_HOME", home);
    RegistryStoreSetFolder("");
    TProgramOptions options = Options();
    options.whenShown = [](CProgram& program) {
        CFindTab* find = FindPage(program);
        auto* box = testsupport::FindControl<QCheckBox>(find->Window(), kFindImportBoxId);
        auto* edit = testsupport::FindControl<QLineEdit>(find->Window(), kFindEditId);
        if (box == nullptr || edit == nullptr) std::exit(2);
        box->click();
        edit->setFocus();
        TypeLetters(edit, kTyped);
        QTest::keyClick(edit, Qt::Key_Return);
        std::fputs(box->isChecked() ? "still ticked\n" : "changed\n", stdout);
        std::fflush(stdout);
    };
    CProgram program(options);
    program.Run({});
}

TEST_F(ProgramKilledTest, AKilledRunLosesNoSettingChangedInIt) {
    const std::string file = RegistryStoreFilePath(HKEY_CURRENT_USER);
    ASSERT_NE(testsupport::ReadWholeFile(file).find(NumberLine("importAfterSearch", 1)), std::string::npos)
        << "the earlier run left the box ticked";
    const std::string typedLine = "\"lastSearchCriteria\"=\"" + kTyped.toStdString() + "\"\n";

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kKilledRunHome, QString::fromStdString(home_.Path()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // The killed child removes no folder it made: they go inside this
    // test's home, which goes with the test.
    const std::string childTemp = home_.Path() + "/child-temp";
    ASSERT_TRUE(std::filesystem::create_directories(childTemp));
    environment.insert("TMPDIR", QString::fromStdString(childTemp));
    child.setProcessEnvironment(environment);
    child.start("/proc/self/exe", {"--gtest_filter=ProgramKilledTest.DISABLED_RunThatIsKilled",
                                   "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForStarted(kDeadlineMs));
    // The child's test output comes first; its own line ends the wait.
    QDeadlineTimer deadline(kDeadlineMs);
    QByteArray said;
    while (said != "changed\n" && said != "still ticked\n") {
        if (child.canReadLine()) {
            said = child.readLine();
            continue;
        }
        if (child.state() != QProcess::Running || deadline.hasExpired()) break;
        child.waitForReadyRead(100);
    }
    ASSERT_EQ(said.toStdString(), "changed\n") << child.readAllStandardError().toStdString();

    // The run goes on; its settings reach the disk meanwhile.
    QDeadlineTimer onDisk(kDeadlineMs);
    std::string text;
    for (;;) {
        text = testsupport::ReadWholeFile(file);
        const bool written = text.find(NumberLine("importAfterSearch", 0)) != std::string::npos &&
                             text.find(typedLine) != std::string::npos;
        if (written || onDisk.hasExpired() || child.state() != QProcess::Running) break;
        QThread::msleep(10);
    }
    const bool running = child.state() == QProcess::Running;
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(kDeadlineMs));
    EXPECT_TRUE(running) << "the run ended before it was killed";
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_NE(text.find(NumberLine("importAfterSearch", 0)), std::string::npos) << text;
    EXPECT_NE(text.find(typedLine), std::string::npos) << text;

    // The next start shows the box as the killed run left it, and its text.
    RegistryStoreUnload();
    bool ticked = true;
    QString shownText;
    TProgramOptions options = Options();
    options.whenShown = [&](CProgram& program) {
        CFindTab* find = FindPage(program);
        if (auto* box = testsupport::FindControl<QCheckBox>(find->Window(), kFindImportBoxId))
            ticked = box->isChecked();
        if (auto* edit = testsupport::FindControl<QLineEdit>(find->Window(), kFindEditId))
            shownText = edit->text();
        program.mainWindow.Window()->close();
    };
    CProgram program(options);
    EXPECT_EQ(program.Run({}), CProgram::kResultRan);
    EXPECT_FALSE(ticked);
    EXPECT_EQ(shownText.toStdString(), kTyped.toStdString());
}

}  // namespace
