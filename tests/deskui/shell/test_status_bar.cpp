// The bars' decisions (battery icon and layout, Wi-Fi signal, clock text),
// which icons the top and bottom bars look up for a given state, the list
// position and the scan animation.
#include "shell_test_env.h"

#include "common/settings_store.h"
#include "deskui/shell/image_loader.h"
#include "deskui/shell/lru_cache.h"
#include "deskui/shell/status_bar.h"
#include "deskui/shell/status_sources.h"
#include "sandbox_support.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The capacities sit on both sides of each step (4 and 5, 24 and 25, 49 and 50, 79 and 80), so a
// boundary moved by one fails. The icon's number is not a floor: 24 still shows 25%, while 25
// already shows 50%.
TEST(BatteryIcon, ThresholdsAndPlaces)
{
    struct Case {
        int capacity;
        const char *icon;
    } const icons[] = {
        {0, "skin/ic-batery-0%.png"},   {4, "skin/ic-batery-0%.png"},    {5, "skin/ic-batery-25%.png"},
        {24, "skin/ic-batery-25%.png"}, {25, "skin/ic-batery-50%.png"},  {49, "skin/ic-batery-50%.png"},
        {50, "skin/ic-batery-75%.png"}, {79, "skin/ic-batery-75%.png"},  {80, "skin/ic-batery-100%.png"},
        {100, "skin/ic-batery-100%.png"},
    };
    for (const Case &c : icons)
        EXPECT_STREQ(batteryIconFor(c.capacity), c.icon) << c.capacity;

    // The rows share one right edge: textX + width is 1265 throughout, as in 1133 + 132 or 1181 +
    // 84. The text takes 15 pixels a character with the percent sign, so 57 needs 45, and it ends
    // 12 pixels before the battery. Charging moves battery and text 18 pixels left; without it
    // chargingX is -1.
    struct Layout {
        int capacity;
        bool charging;
        int chargingX, batteryX, textX, textW, width;
    } const layouts[] = {
        {100, true, 1240, 1205, 1133, 60, 132},
        {100, false, -1, 1223, 1151, 60, 114},
        {57, false, -1, 1223, 1166, 45, 99},
        {57, true, 1240, 1205, 1148, 45, 117},
        {9, false, -1, 1223, 1181, 30, 84},
    };
    for (const Layout &l : layouts) {
        BatteryLayout got = batteryLayoutFor(l.capacity, l.charging);
        // The failure message runs both values together: 571 means capacity 57 while charging.
        EXPECT_EQ(got.chargingX, l.chargingX) << l.capacity << l.charging;
        EXPECT_EQ(got.batteryX, l.batteryX) << l.capacity << l.charging;
        EXPECT_EQ(got.textX, l.textX) << l.capacity << l.charging;
        EXPECT_EQ(got.textW, l.textW) << l.capacity << l.charging;
        EXPECT_EQ(got.width, l.width) << l.capacity << l.charging;
    }
}

TEST(WifiIcon, SignalThresholds)
{
    // The steps lie between -81 and -80 and between -71 and -70. The strongest icon has an upper
    // end too: 127 still gets it, 128 drops to the weakest.
    struct Case {
        int level;
        const char *icon;
    } const cases[] = {
        {-127, "skin/ic-wifi-01.png"}, {-90, "skin/ic-wifi-01.png"}, {-81, "skin/ic-wifi-01.png"},
        {-80, "skin/ic-wifi-02.png"},  {-71, "skin/ic-wifi-02.png"}, {-70, "skin/ic-wifi-03.png"},
        {-30, "skin/ic-wifi-03.png"},  {127, "skin/ic-wifi-03.png"}, {128, "skin/ic-wifi-01.png"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(wifiIconFor(c.level), c.icon) << c.level;
}

TEST(Clock, TwelveAndTwentyFourHours)
{
    // Hour 0 reads 12 AM and hour 12 reads 12 PM, the two cases a plain hour minus 12 gets wrong.
    // Hours keep two digits in both forms, and the 24-hour form gives an empty marker, not a null
    // one.
    struct Case {
        int hour, minute;
        bool h24;
        const char *text, *ampm;
    } const cases[] = {
        {0, 5, false, "12:05", "AM"},  {12, 30, false, "12:30", "PM"}, {13, 7, false, "01:07", "PM"},
        {11, 59, false, "11:59", "AM"}, {23, 0, false, "11:00", "PM"}, {0, 5, true, "00:05", ""},
        {13, 7, true, "13:07", ""},
    };
    for (const Case &c : cases) {
        // Starts as null so that a call that leaves the marker unset fails: EXPECT_STREQ tells
        // null from an empty string.
        const char *ampm = nullptr;
        EXPECT_EQ(clockText(c.hour, c.minute, c.h24, &ampm), c.text) << c.hour << ":" << c.minute;
        EXPECT_STREQ(ampm, c.ampm) << c.hour;
    }
}

using shelltest::FakeProcess;

int sBtInput = 0, sBtAudio = 0, sBtOther = 0;
// Stands in for the count of connected Bluetooth devices. A null kind asks for the total, the only
// answer that includes sBtOther; a kind it does not know counts 0.
int fakeBtCount(const char *kind)
{
    if (!kind)
        return sBtInput + sBtAudio + sBtOther;
    if (strcmp(kind, "input") == 0)
        return sBtInput;
    if (strcmp(kind, "audio") == 0)
        return sBtAudio;
    return 0;
}

// Puts the state the bars read into a known start: volume 10, no confirm swap, no Bluetooth
// devices. The tests then change one input at a time, draw, and read from the icon cache what was
// looked up.
class Bars : public testing::Test {
protected:
    void SetUp() override
    {
        shelltest::loadBuiltInSkin();
        gIconCache.clear();
        // Needed again after every change of the fake processes and before the next draw, or the
        // bar could go by an answer from before the change.
        forgetProcessPresence();
        gBtConnectedCount = fakeBtCount;
        sBtInput = sBtAudio = sBtOther = 0;
        SetKeyShm(&gShmInfo, SLOT_VOLUME, 10);
        SetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP, 0);
        // This file alone brings up the headphone icon, so one left over would spoil the first
        // expectation of the top bar test.
        unlink("/dev/dsp1");
    }
    void TearDown() override
    {
        gBtConnectedCount = nullptr;
        gIconCache.clear();
        unlink("/dev/dsp1");
    }
    // Which of these icons the last draw looked up (the cache holds only those).
    std::vector<std::string> looked(std::initializer_list<const char *> names)
    {
        // The result follows the order of the names passed in, not the order of drawing, so
        // expected lists must keep that order too.
        std::vector<std::string> found;
        for (const char *name : names)
            if (gIconCache.get(name))
                found.push_back(name);
        return found;
    }
    void drawTop()
    {
        // Must come before the draw: an icon left from an earlier one would count as looked up.
        gIconCache.clear();
        shelltest::clearScreen();
        draw_nav_bar("ORVANI");
    }
};

using Icons = std::vector<std::string>;

TEST_F(Bars, TheTopBarFollowsVolumeAudioNetworkAndBluetooth)
{
    const auto all = {"skin/ic-sound-n.png", "skin/ic-sound-mute.png", "skin/icon-bluetooth-headphone.png",
                      "skin/icon-hotspot.png", "skin/icon-bluetooth-gamepad.png", "skin/icon-bluetooth.png"};
    drawTop();
    EXPECT_EQ(looked(all), Icons{"skin/ic-sound-n.png"});

    SetKeyShm(&gShmInfo, SLOT_VOLUME, 0);
    sandbox::writeFile("/dev/dsp1", "");
    {
        // The inner scope ends this process before the next part, whose expected icons no longer
        // include the hotspot.
        FakeProcess hostapd("hostapd");
        forgetProcessPresence();
        drawTop();
        EXPECT_EQ(looked(all), (Icons{"skin/ic-sound-mute.png", "skin/icon-bluetooth-headphone.png",
                                      "skin/icon-hotspot.png"}));
    }
    unlink("/dev/dsp1");

    FakeProcess manager("orvani_btmanager");
    forgetProcessPresence();
    sBtInput = 1;
    drawTop();
    EXPECT_EQ(looked(all), (Icons{"skin/ic-sound-mute.png", "skin/icon-bluetooth-gamepad.png"}));
    // The second way to the headphone icon: /dev/dsp1 is gone by now, so it comes from the device
    // count. Only counts change from here on, so the process presence need not be forgotten again.
    sBtAudio = 1;
    drawTop();
    EXPECT_EQ(looked(all), (Icons{"skin/ic-sound-mute.png", "skin/icon-bluetooth-headphone.png",
                                  "skin/icon-bluetooth-gamepad.png"}));
    sBtInput = 0;
    sBtAudio = 0;
    // Total 1 with no input and no audio device: the general Bluetooth icon shows only when
    // neither special one applies.
    sBtOther = 1;
    drawTop();
    EXPECT_EQ(looked(all), (Icons{"skin/ic-sound-mute.png", "skin/icon-bluetooth.png"}));
}

int sWifiStage = 0;
int sWifiLevel = 0;
bool fakeWifi(WifiStatusView *out)
{
    out->stage = sWifiStage;
    out->rssi = sWifiLevel;
    out->ssid = "home";
    return true;
}

TEST_F(Bars, TheWifiIconShowsTheSignalOfAConnectedStation)
{
    const auto wifi = {"skin/ic-wifi-01.png", "skin/ic-wifi-02.png", "skin/ic-wifi-03.png", "skin/icon-hotspot.png"};
    gWifiStatusSource = fakeWifi;
    FakeProcess supplicant("wpa_supplicant");
    FakeProcess hostapd("hostapd");
    forgetProcessPresence();
    // Not connected yet: no icon, and the station wins over the hotspot.
    sWifiStage = 2;
    drawTop();
    EXPECT_EQ(looked(wifi), Icons{});
    sWifiStage = 4;
    // -75 lies between -80 and -71, hence the middle icon.
    sWifiLevel = -75;
    drawTop();
    EXPECT_EQ(looked(wifi), Icons{"skin/ic-wifi-02.png"});
    // The fixture does not reset this source, so the test must reach this line; its checks are
    // EXPECTs, which carry on after a failure.
    gWifiStatusSource = nullptr;
}

TEST_F(Bars, TheBatteryComesFromSysfsAndIsDrawnInItsSlot)
{
    sandbox::writeFile("/sys/class/power_supply/axp2202-battery/capacity", "100\n");
    sandbox::writeFile("/sys/class/power_supply/axp2202-usb/online", "1\n");
    drawTop();
    EXPECT_EQ(looked({"skin/ic-charging.png", "skin/ic-batery-100%.png", "skin/ic-batery-0%.png"}),
              (Icons{"skin/ic-charging.png", "skin/ic-batery-100%.png"}));
    // The charging icon is centred in the slot at 1240.
    shelltest::Box lit = shelltest::litBox(shelltest::readScreen(), {1240, 19, 16, 32});
    EXPECT_FALSE(lit.empty());

    sandbox::writeFile("/sys/class/power_supply/axp2202-usb/online", "0\n");
    // A capacity that cannot be read is drawn as 0%.
    sandbox::removeFile("/sys/class/power_supply/axp2202-battery/capacity");
    drawTop();
    EXPECT_EQ(looked({"skin/ic-charging.png", "skin/ic-batery-100%.png", "skin/ic-batery-0%.png"}),
              Icons{"skin/ic-batery-0%.png"});
    // The width is 84, as in the layout row for 9% without charging: "0%" also has two characters,
    // 30 pixels of text.
    EXPECT_EQ(draw_battery_icon(), 33 + 9 + 30 + 12);
}

TEST_F(Bars, BottomBarHintsFollowTheStyleAndTheConfirmSwap)
{
    const auto tips = {"skin/tips-A.png", "skin/tips-B.png", "skin/tips-MENU.png", "skin/tips-SELECT.png"};
    struct Case {
        int style;
        int swap;
        Icons icons;
    } const cases[] = {
        {0, 0, {"skin/tips-A.png", "skin/tips-MENU.png", "skin/tips-SELECT.png"}},
        {0, 1, {"skin/tips-B.png", "skin/tips-MENU.png", "skin/tips-SELECT.png"}},
        {34, 0, {"skin/tips-A.png", "skin/tips-B.png"}},
        {25, 0, {"skin/tips-A.png"}},
        {27, 1, {"skin/tips-B.png"}},
        {26, 0, {"skin/tips-A.png"}},
        {23, 0, {"skin/tips-A.png", "skin/tips-MENU.png"}},
    };
    // The swap turns the A hint into B for styles 0 and 27; style 34 shows both.
    for (const Case &c : cases) {
        SetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP, c.swap);
        // The bar is drawn directly here, without drawTop(), so the cache has to be emptied by
        // hand for each case.
        gIconCache.clear();
        draw_stat_bar_style1(c.style);
        EXPECT_EQ(looked(tips), c.icons) << "style " << c.style << " swap " << c.swap;
    }
}

TEST_F(Bars, TheListPositionEndsAtTheRightEdge)
{
    // Pixels left from an earlier draw would widen the lit box and shift its edges.
    shelltest::clearScreen();
    drawListNumAtStatBar(12, 340);
    shelltest::Box lit = shelltest::litBox(shelltest::readScreen(), {0, 650, 1280, 70});
    ASSERT_FALSE(lit.empty());
    EXPECT_LE(lit.x1, 1256);
    EXPECT_GE(lit.x1, 1250);
    EXPECT_GE(lit.y0, 671);
}

TEST_F(Bars, TheScanAnimationRunsUntilTheBusyFlagClears)
{
    BusyFlag busy{true};
    std::atomic<int> done{7};
    std::atomic<int> total{250};
    // Holds pointers, so later changes to the flag and the numbers reach the calls below without
    // building it again. All three must outlive those calls.
    const BusyCounters counters{&busy, &done, &total};
    // Taken before the job starts, whose 350 ms may begin at once.
    uint64_t start = SDL_GetTicks();
    std::thread job([&busy] {
        SDL_Delay(350);
        busy = false;
    });
    drawprogress("Scan Games", {610, 340, 70, 50}, {610, 340, 70, 50}, true, counters);
    uint64_t took = SDL_GetTicks() - start;
    // The flag itself, not the clock, tells whether the animation outlived
    // the job: SDL's tick clock and the job's sleep may round a millisecond
    // apart.
    EXPECT_FALSE(busy) << "the animation ended while its job still ran";
    // A std::thread destroyed while joinable ends the program, so the check before this must not
    // be one that leaves the test.
    job.join();
    EXPECT_LT(took, 3000u);
    total = 0;
    done = 0;
    // Not set: returns at once.
    start = SDL_GetTicks();
    drawprogress("Scan Games", {610, 360, 70, 10}, {610, 360, 70, 10}, false, counters);
    EXPECT_LT(SDL_GetTicks() - start, 500u);
    // A job that ends inside a frame's 100 ms ends the animation then, not
    // at the next frame (a list that loads in 10 ms must not wait 100).
    busy = true;
    // The flag is set before the thread exists; set afterwards, it could overwrite the job's false
    // and leave the animation nothing to end it.
    start = SDL_GetTicks();
    std::thread quick([&busy] {
        SDL_Delay(10);
        busy = false;
    });
    drawprogress("Scan Games", {610, 360, 70, 10}, {610, 360, 70, 10}, false, counters);
    took = SDL_GetTicks() - start;
    quick.join();
    // Sleeping out a whole frame would take at least 100 ms and fail here; the job itself needs
    // about 10.
    EXPECT_LT(took, 99u);
}

} // namespace
