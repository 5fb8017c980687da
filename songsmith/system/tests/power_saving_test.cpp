// The burn's inhibitors through a fake bus.
#include "songsmith/system/power_saving.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records each call as a line of text and hands out cookies counting up from 7 and handles
// counting up from 40, so the expected lists can name exact values. refuseSleep makes the
// idle-sleep inhibitor fail without recording a call.
class CFakeBus final : public IPowerInhibitBus {
public:
    bool Connected() override { return connected; }
    bool InhibitScreenSaver(const char*, const char*, std::uint32_t* cookie) override {
        *cookie = nextCookie++;
        calls.push_back("inhibit screen saver " + std::to_string(*cookie));
        return true;
    }
    void UnInhibitScreenSaver(std::uint32_t cookie) override {
        calls.push_back("uninhibit screen saver " + std::to_string(cookie));
    }
    bool InhibitIdleSleep(const char*, const char*, int* handle) override {
        if (refuseSleep) return false;
        *handle = nextHandle++;
        calls.push_back("inhibit sleep " + std::to_string(*handle));
        return true;
    }
    void ReleaseIdleSleep(int handle) override { calls.push_back("release sleep " + std::to_string(handle)); }

    std::vector<std::string> calls;
    bool connected = true;
    std::uint32_t nextCookie = 7;
    int nextHandle = 40;
    bool refuseSleep = false;
};

TEST(PowerSavingTest, OffTakesOnePairOnGivesItBack) {
    CFakeBus bus;
    // The inhibitor state is static and shared by every test in the process. Each test ends by
    // installing null, and this first check shows no bus was left installed.
    ASSERT_EQ(SetPowerInhibitBus(&bus), nullptr);
    SetPowerSavingEnabled(false);
    // The second false finds both inhibitors held and makes no call, so only one pair appears.
    SetPowerSavingEnabled(false);
    SetPowerSavingEnabled(true);
    // The second true finds nothing held, and removing the bus afterwards releases nothing more.
    SetPowerSavingEnabled(true);
    SetPowerInhibitBus(nullptr);
    const std::vector<std::string> expected{"inhibit screen saver 7", "inhibit sleep 40",
                                            "uninhibit screen saver 7", "release sleep 40"};
    EXPECT_EQ(bus.calls, expected);
}

TEST(PowerSavingTest, RefusedInhibitorIsNeverReleasedAndHeldOnesGoWithTheBus) {
    CFakeBus bus;
    bus.refuseSleep = true;
    SetPowerInhibitBus(&bus);
    // The screen saver is taken as cookie 7. Sleep is refused and its flag stays false, so sleep
    // appears neither as taken nor as released.
    SetPowerSavingEnabled(false);
    // The program ends while a burn holds the screen saver.
    SetPowerInhibitBus(nullptr);
    const std::vector<std::string> expected{"inhibit screen saver 7", "uninhibit screen saver 7"};
    EXPECT_EQ(bus.calls, expected);
}

TEST(PowerSavingTest, WithoutABusNothingIsCalled) {
    CFakeBus bus;
    SetPowerInhibitBus(nullptr);
    SetPowerSavingEnabled(false);
    SetPowerSavingEnabled(true);
    // A bus installed later starts with nothing held.
    SetPowerInhibitBus(&bus);
    SetPowerSavingEnabled(true);
    // A bus that finds no session bus when the burn asks takes nothing.
    bus.connected = false;
    SetPowerSavingEnabled(false);
    SetPowerInhibitBus(nullptr);
    EXPECT_TRUE(bus.calls.empty());
}

}  // namespace
