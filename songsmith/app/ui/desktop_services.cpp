/*
 * Owns the Qt UI services and the D-Bus power inhibitor bus, installs both globally when
 * constructed, and clears them in reverse order when destroyed.
 */
#include "songsmith/app/ui/desktop_services.h"

#include "songsmith/system/power_saving.h"
#include "songsmith/base/ui_services.h"
#include "songsmith/system/ui/power_inhibit_dbus.h"
#include "songsmith/app/ui/qt_ui_services.h"

CDesktopServices::CDesktopServices()
    : ui_(std::make_unique<CQtUiServices>()), powerBus_(std::make_unique<CDBusPowerInhibitBus>()) {
    SetUiServices(ui_.get());
    SetPowerInhibitBus(powerBus_.get());
}

CDesktopServices::~CDesktopServices() {
    SetPowerInhibitBus(nullptr);
    SetUiServices(nullptr);
}
