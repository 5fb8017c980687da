#pragma once
// The inhibitors over D-Bus: org.freedesktop.ScreenSaver on the session bus
// (Inhibit gives a cookie, UnInhibit takes it back) and logind's Inhibit on
// the system bus for "idle:sleep" (a file descriptor that holds the
// inhibitor until it is closed).

#include "songsmith/system/power_saving.h"

// The session bus is connected at the first burn that asks for it, not when
// the program starts: most runs never burn, and a connection made at start
// leaves Qt's bus thread to race the program's end.
class CDBusPowerInhibitBus final : public IPowerInhibitBus {
public:
    bool Connected() override;
    bool InhibitScreenSaver(const char* application, const char* reason, std::uint32_t* cookie) override;
    void UnInhibitScreenSaver(std::uint32_t cookie) override;
    bool InhibitIdleSleep(const char* who, const char* why, int* handle) override;
    void ReleaseIdleSleep(int handle) override;
};
