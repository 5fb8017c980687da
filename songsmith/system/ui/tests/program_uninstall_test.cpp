// "-U" through the program's run: the remembered drive settings come back,
// the remover module is loaded and run, the services' keys go only when
// the shared-file counts say nobody else needs the driver, each failure is
// one warning box, and no window is ever made.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <optional>

#include "platform/message_box.h"
#include "platform/last_error.h"
#include "platform/registry_store.h"
#include "platform/shared_dlls.h"
#include "songsmith/app/ui/tests/program_fixture.h"
#include "songsmith/burner/driver_uninstall.h"

namespace {

// Service keys are built as this prefix followed by the service name.
const std::string kServices = std::string(kServicesKeyPath) + "\\";
// The driver's shared-file count is keyed by this full path.
const std::string kDriverFile = "C:\\WINDOWS\\System32\\Drivers\\ZentAspiWDM.sys";
// The key holding the UpperFilters value that the remover test checks.
const std::string kCdromClass = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E965-E325-11CE-BFC1-08002BE10318}";

// Runs the program with the uninstall argument against the fixture's registry and UI fakes, and
// notes whether a main window exists afterwards.
class ProgramUninstallTest : public ProgramFixture {
protected:
    // Seeds the two services' keys, each with a sub-key.
    void InstallServices() {
        SetMachineValue(kServices + "ZentAspiWDM\\Enum", "Count", REG_DWORD, Dword(1));
        SetMachineValue(kServices + kSecurityServiceName + "\\Security", "Security", REG_BINARY, "x");
    }
    void SetSharedCount(const std::string& name, std::optional<std::uint32_t> count) {
        // nullopt writes no value, so a missing count can be told apart from a zero count.
        if (count) SetMachineValue(kSharedDllsKeyPath, name.c_str(), REG_DWORD, Dword(*count));
    }
    // Runs "-U" with the remover module given (empty: the system's own).
    int RunUninstall(const std::string& module) {
        TProgramOptions options = Options();
        options.uninstallModule = module;
        CProgram program(options);
        const int result = program.Run({kUninstallArgument});
        // Read after Run returns. The field starts true, so a test that never reaches this line
        // fails its no-window check.
        madeWindow_ = program.mainWindow.Window() != nullptr;
        return result;
    }
    bool madeWindow_ = true;
};

TEST_F(ProgramUninstallTest, TheServicesGoOnlyWhenNoOtherProgramSharesTheDriver) {
    using TCount = std::optional<std::uint32_t>;
    // The table encodes the rule: a service count of 0 or 1, or a driver-file count of 1, lets the
    // keys go. A service count of 2, both counts at 2, or no count at all keeps them.
    struct TCase {
        const char* what;
        TCount serviceCount;
        TCount driverCount;
        bool deleted;
    } cases[] = {
        {"service count 0", 0u, std::nullopt, true},
        {"service count 1", 1u, std::nullopt, true},
        {"service count 2", 2u, std::nullopt, false},
        {"no counts at all", std::nullopt, std::nullopt, false},
        {"driver file count 1", std::nullopt, 1u, true},
        {"both counts 2", 2u, 2u, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Deleting the counts key first means each case starts without the previous case's counts.
        // InstallServices then recreates any service keys a deleting case removed.
        RegDeleteKey(HKEY_LOCAL_MACHINE, kSharedDllsKeyPath);
        InstallServices();
        SetSharedCount("ZentAspiWDM", c.serviceCount);
        SetSharedCount(kDriverFile, c.driverCount);
        // The remover succeeds here, so no box appears and the keys' fate depends only on the
        // counts.
        EXPECT_EQ(RunUninstall("uninstall_answers_ok.dll"), CProgram::kResultNoWindow);
        EXPECT_FALSE(madeWindow_);
        EXPECT_EQ(MachineKeyExists(kServices + "ZentAspiWDM"), !c.deleted);
        EXPECT_EQ(MachineKeyExists(kServices + kSecurityServiceName), !c.deleted);
        EXPECT_TRUE(ui_.Calls().empty());
    }
}

TEST_F(ProgramUninstallTest, TheSystemsRemoverRunsAndTheRememberedDriveSettingsComeBack) {
    // The user had AutoPlay on; the program switched it off and remembered.
    SetMachineValue("SYSTEM\\CurrentControlSet\\Services\\Cdrom", "Autorun", REG_DWORD, Dword(1));
    {
        TProgramOptions options = Options();
        CProgram earlier(options);
        // The block ends this CProgram before the uninstall run starts, leaving Autorun at 0 with
        // the earlier value remembered.
        ASSERT_TRUE(earlier.burner.SetCdromAutorun(0));
    }
    // The driver sits in the CD-ROM class's filter list; only the remover
    // module takes it out.
    SetMachineValue(kCdromClass, "UpperFilters", REG_MULTI_SZ, std::string("ZentAspiWDM\0other\0\0", 20));
    // A driver-file count of 1 lets the services go once the remover succeeds.
    SetSharedCount(kDriverFile, 1u);

    // An empty module name makes the program use the system's own remover.
    EXPECT_EQ(RunUninstall(""), CProgram::kResultNoWindow);
    EXPECT_FALSE(madeWindow_);
    EXPECT_TRUE(ui_.Calls().empty()) << "the remover was found and succeeded";

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, kCdromClass.c_str(), &key), ERROR_SUCCESS);
    char filters[64] = {};
    std::uint32_t size = sizeof filters;
    ASSERT_EQ(RegQueryValueEx(key, "UpperFilters", nullptr, reinterpret_cast<std::uint8_t*>(filters), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // A C string stops at the first NUL, so reading "other" shows the driver entry was removed and
    // "other" is now first.
    EXPECT_EQ(std::string(filters), "other");

    // A fresh program reads Autorun as 1, the value from before the earlier run switched it off.
    CProgram after(Options());
    int autorun = -1;
    ASSERT_TRUE(after.burner.GetCdromAutorun(&autorun));
    EXPECT_EQ(autorun, 1);
}

TEST_F(ProgramUninstallTest, EachFailureOfTheRemoverIsOneWarningAndNothingIsDeleted) {
    // The three cases are a module that cannot be loaded, one without an Uninstall entry, and one
    // whose Uninstall reports failure. Each gives its own text in a single OK warning box.
    struct TCase {
        const char* module;
        std::string text;
    } cases[] = {
        {"no_such_remover.dll",
         "There was a problem uninstalling the ZentASPI service- Unable to load no_such_remover.dll!"},
        {"uninstall_without_entry.dll",
         "There was a problem uninstalling the ZentASPI service- Unable to find Uninstall proc!"},
        {"uninstall_refuses.dll", "There was a problem uninstalling the ZentASPI service!"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.module);
        InstallServices();
        // A count of 0 would let the keys go on success, so a surviving key shows that the failure
        // stopped the deletion.
        SetSharedCount("ZentAspiWDM", 0u);
        // This local fake is installed over the fixture's services for one pass and restores them
        // when it is destroyed. Its destructor fails the test if the scripted box was never shown.
        testsupport::CFakeUiServices ui;
        ui.ExpectMessage(c.text, IDOK);
        EXPECT_EQ(RunUninstall(c.module), CProgram::kResultNoWindow);
        EXPECT_FALSE(madeWindow_);
        ASSERT_EQ(ui.Calls().size(), 1u);
        EXPECT_EQ(ui.Calls()[0].caption, "Marovelle Uninstall");
        EXPECT_EQ(ui.Calls()[0].flags, MB_OK | MB_ICONWARNING);
        EXPECT_TRUE(MachineKeyExists(kServices + "ZentAspiWDM"));
    }
}

}  // namespace
