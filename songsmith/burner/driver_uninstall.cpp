/*
 * Runs the uninstall command: it restores the burner's drive settings, picks the remover module,
 * service and driver file for the running system's version, then loads the module and calls its
 * "UninstInitialize" with three zeros. A module that fails to load, a missing entry point or a
 * result of -1 each shows one warning box and ends the command. Otherwise the service keys are
 * deleted once SharedDllStillUsed reports false for the service name or for the driver's full
 * path. Once the module is loaded, it is freed on every path.
 */
#include "songsmith/burner/driver_uninstall.h"

#include <cstdint>

#include "filekit/log.h"
#include "platform/dynamic_module.h"
#include "platform/last_error.h"
#include "platform/message_box.h"
#include "platform/registry_store.h"
#include "platform/shared_dlls.h"
#include "songsmith/burner/burner.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/message_boxes.h"
#include "utilities/windows_version.h"

namespace {

using TUninstInitialize = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t);

constexpr std::uint32_t kBoxFlags = MB_OK | MB_ICONWARNING;

// Each warning shares the keyed caption and the warning-icon OK box.
void Warn(const std::string& text) {
    const std::string caption = KeyedText("Uninst_Caption");
    ShowMessageText(nullptr, text.c_str(), kBoxFlags, caption.c_str());
}

// The service's key and the security service's key, each with all below it.
void DeleteServiceKeys(const char* service) {
    HKEY services = nullptr;
    // If the services key cannot be opened, nothing is deleted and nothing is reported.
    if (RegOpenKey(HKEY_LOCAL_MACHINE, kServicesKeyPath, &services) != ERROR_SUCCESS) return;
    RegDeleteKey(services, service);
    RegDeleteKey(services, kSecurityServiceName);
    RegCloseKey(services);
}

}  // namespace

TDriverRemoval DriverRemovalForVersion(int versionCode) {
    switch (versionCode) {
        case kWinNT:
            return {"legacyclean.dll", "ZentAspiSys", "\\Drivers\\ZentAspiSys.sys"};
        case kWin2000:
        case kWinXP:
            return {"drvclean.dll", "ZentAspiWDM", "\\Drivers\\ZentAspiWDM.sys"};
        default:
            return {};
    }
}

// The drive settings come back first, even on versions the removal does not know.
void UninstallDriverService(CBurner& burner, const std::string& moduleName) {
    burner.RestoreDriveSettings();
    const TDriverRemoval removal = DriverRemovalForVersion(GetWindowsSystemVersion(nullptr));
    // An unknown version leaves the parts null, so the command ends here without a warning.
    if (removal.module == nullptr) return;
    // The version's module is replaced by moduleName when moduleName is not empty.
    const std::string module = moduleName.empty() ? removal.module : moduleName;
    void* library = LoadModule(module);
    if (library == nullptr) {
        LogFmt("UninstallDriverService - could not load %s", module.c_str());
        Warn(FormatKeyedText("Uninst_CannotLoad", {module.c_str()}));
        return;
    }
    auto uninstall = reinterpret_cast<TUninstInitialize>(GetModuleSymbol(library, "UninstInitialize"));
    if (uninstall == nullptr) {
        Warn(KeyedText("Uninst_NoProc"));
        FreeModule(library);
        return;
    }
    // The remover is called with three zeros, and only -1 counts as failure.
    if (uninstall(0, 0, 0) == -1) {
        Warn(KeyedText("Uninst_Failed"));
    } else {
        // Only while no other program still counts on the driver.
        const std::string driverPath = GetWindowsDirectory() + "\\System32" + removal.driverFile;
        // The driver's path is the Windows folder, then System32, then the version's driver file.
        // One answer of false, for either the service or the file, is enough to delete the keys.
        if (!SharedDllStillUsed(removal.service) || !SharedDllStillUsed(driverPath.c_str()))
            DeleteServiceKeys(removal.service);
    }
    FreeModule(library);
}
