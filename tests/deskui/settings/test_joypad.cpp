// The stick calibration without its window's threads: the phases fed with
// frames at chosen times, the menu's reader of the calibration file and the
// save, and the window's keys with and without the confirm-button swap.
#include "common/settings_store.h"
#include "deskui/settings/joypad_calibration_file.h"
#include "deskui/settings/joypad_test_window.h"
#include "deskui/settings/stick_calibrator.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/window.h"
#include "sandbox_support.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Feeds StickCalibrator made-up frames that carry their own timestamps, so limits of several
// seconds pass at once. One call, onFrame, drives a calibration through range, rotation, rest and
// done, and the tests look at state, sample count and result between batches of frames. The file
// tests write and read real files under the sandbox, clearing them first where absence matters.
// The window test hands codes straight to the window and shares the swap slot with other tests, so
// it puts the slot back to 0.
const char kLeftFile[] = "/mnt/UDISK/joypad.config";
const char kRestartFlag[] = "/tmp/orvani_inputd_restart";

// Frames every 16 ms from t, round (cx, cy) with the radius; returns the time after.
long turn(StickCalibrator &c, int side, long t, int frames, int cx, int cy, int radius)
{
    // Seventy frames make one full turn, and each call starts again at angle 0, the point (cx +
    // radius, cy). The returned time is that of the next frame, so chained calls leave no gap.
    for (int i = 0; i < frames; ++i, t += 16) {
        double a = 2 * M_PI * i / 70.0;
        c.onFrame(side, cx + static_cast<int>(radius * std::cos(a)), cy + static_cast<int>(radius * std::sin(a)), t);
    }
    return t;
}

TEST(StickCalibrator, LeftStickThroughEveryPhase)
{
    StickCalibrator c;
    c.start(StickCalibrator::kLeftStick);
    EXPECT_EQ(c.state(), StickCalibrator::kLeftRange);
    // Frames of the other stick change nothing.
    turn(c, StickCalibrator::kRightStick, 1000, 100, 2000, 2000, 800);
    EXPECT_EQ(c.samples(), 0u);
    // Thirty-one frames sweep about 154 degrees, with x running from 2800 down to about 1280,
    // which is movement enough to end the range phase.
    long t = turn(c, StickCalibrator::kLeftStick, 1000, 31, 2000, 2100, 800);
    EXPECT_EQ(c.state(), StickCalibrator::kLeftRotation);
    t = turn(c, StickCalibrator::kLeftStick, t, 201, 2000, 2100, 800);
    EXPECT_EQ(c.state(), StickCalibrator::kLeftRest) << "200 samples end the rotation";
    const StickCalibration &r = c.result();
    // The rim is 800 around (2000, 2100). The tolerance of 2 is needed because the top and bottom
    // of the circle fall between frames 17 and 18, where the offset truncates to 799.
    EXPECT_NEAR(r.x_min, 1200, 2);
    EXPECT_NEAR(r.x_max, 2800, 2);
    EXPECT_NEAR(r.y_min, 1300, 2);
    EXPECT_NEAR(r.y_max, 2900, 2);
    // Two hundred frames are two turns and 60 frames of a third. The missing arc lies near angle
    // 0, so a plain mean of x comes out about 34 below the centre, inside the 50 allowed. The rest
    // phase replaces this value later.
    EXPECT_NEAR(r.x_zero, 2000, 50) << "the rim's mean first";
    // At rest: 100 samples near the centre, then more than 50 of them near it.
    for (int i = 0; i < 101; ++i, t += 16)
        c.onFrame(StickCalibrator::kLeftStick, 2011 + i % 3, 2093, t);
    EXPECT_EQ(c.state(), StickCalibrator::kLeftDone);
    // x cycled through 2011, 2012 and 2013, so the rest position is their middle value and no
    // longer the rim's mean.
    EXPECT_EQ(c.result().x_zero, 2012);
    EXPECT_EQ(c.result().y_zero, 2093);
    EXPECT_TRUE(stick_calibration_usable(c.result()));
    // Complete: later frames change nothing.
    c.onFrame(StickCalibrator::kLeftStick, 2900, 2900, t + 20000);
    EXPECT_EQ(c.result().x_zero, 2012);
}

TEST(StickCalibrator, SmallMovesNeverLeaveTheRangePhase)
{
    StickCalibrator c;
    c.start(StickCalibrator::kRightStick);
    // These 2000 frames last 32 seconds, so the test also shows that time alone does not end the
    // range phase.
    turn(c, StickCalibrator::kRightStick, 1, 2000, 2000, 2000, 99);  // a span of 198
    EXPECT_EQ(c.state(), StickCalibrator::kRightRange);
    EXPECT_EQ(c.samples(), StickCalibrator::kRangeSamples) << "the last 30 samples only";
}

TEST(StickCalibrator, TimeLimitsOfRotationAndRest)
{
    StickCalibrator c;
    c.start(StickCalibrator::kRightStick);
    long t = turn(c, StickCalibrator::kRightStick, 5000, 31, 2000, 2000, 700);
    ASSERT_EQ(c.state(), StickCalibrator::kRightRotation);
    // Slow frames: the right stick's 6 s end the rotation with fewer samples.
    long rotationStart = t;
    // The frames jump between the four corners of a square. The bound of 40 keeps the loop finite
    // if the rotation never ends.
    for (int i = 0; c.state() == StickCalibrator::kRightRotation && i < 40; ++i, t += 400)
        c.onFrame(StickCalibrator::kRightStick, 2000 + (i % 2 ? 700 : -700), 2000 + (i % 4 < 2 ? 700 : -700), t);
    EXPECT_EQ(c.state(), StickCalibrator::kRightRest);
    // The loop adds 400 once more after the frame that ended the phase, so that step is taken off.
    // The ending frame is i = 15, and 15 * 400 = 6000 ms.
    EXPECT_EQ(t - 400 - rotationStart, StickCalibrator::kRightRotationMs);
    // Held still with fewer than 100 samples: the rest ends after 8 s with
    // the mean of what there is.
    c.onFrame(StickCalibrator::kRightStick, 2010, 1990, t);
    c.onFrame(StickCalibrator::kRightStick, 2020, 1994, t + 100);
    // This far-off frame only brings the time limit and must not count: the means of the first two
    // are (2010 + 2020) / 2 = 2015 and (1990 + 1994) / 2 = 1992. With it, x would be 2210.
    c.onFrame(StickCalibrator::kRightStick, 2600, 2600, t + 8000);
    EXPECT_EQ(c.state(), StickCalibrator::kRightDone);
    EXPECT_EQ(c.result().x_zero, 2015);
    EXPECT_EQ(c.result().y_zero, 1992);
}

TEST(StickCalibrator, StartingAgainBeginsAtTheRangePhase)
{
    StickCalibrator c;
    c.start(StickCalibrator::kLeftStick);
    // Sixty frames pass the range phase and leave samples in the rotation, so the restart has
    // something to drop.
    turn(c, StickCalibrator::kLeftStick, 1, 60, 2000, 2000, 700);
    ASSERT_EQ(c.state(), StickCalibrator::kLeftRotation);
    c.start(StickCalibrator::kRightStick);
    EXPECT_EQ(c.state(), StickCalibrator::kRightRange);
    EXPECT_EQ(c.samples(), 0u);
    c.stop();
    EXPECT_EQ(c.state(), StickCalibrator::kLive);
}

TEST(StickCalibrator, FilterByRadiusKeepsPairsTogether)
{
    // The distances from (2000, 2000) are 0, 100, 900, 900 and about 849. The point (2000, 1100)
    // has its x exactly on the centre, so a filter that judged x and y separately would split the
    // pair.
    const int points[][2] = {{2000, 2000}, {2100, 2000}, {2900, 2000}, {2000, 1100}, {2600, 2600}};
    for (bool outside : {false, true}) {
        StickCalibrator c;
        c.start(StickCalibrator::kLeftStick);
        for (const auto &p : points)
            c.onFrame(StickCalibrator::kLeftStick, p[0], p[1], 1);
        // Five samples are too few to end the range phase, so all of them are still there for the
        // filter.
        ASSERT_EQ(c.samples(), 5u);
        // A quarter of a span of 1600 is 400.
        c.filterByRadius(2000, 2000, 1200, 2800, 1200, 2800, outside);
        // With outside set, the three points beyond 400 stay; without it, the two within 400 stay.
        EXPECT_EQ(c.samples(), outside ? 3u : 2u);
    }
}

TEST(JoypadCalibrationFile, MenuReader)
{
    struct Case {
        const char *text;
        StickCalibration expected;
    };
    const StickCalibration d = kStickCalibrationDefault;
    // The second text shows that a leading zero does not mean octal (0123 is 123, not 83) and that
    // a missing y_zero is filled with 2150. In the third, x_zero equals x_max, so the whole
    // calibration falls back to the default, not just that field. The fourth holds a number too
    // large for a 32-bit int and ends the same way.
    const Case cases[] = {
        {"x_min=1000\nx_max=3000\ny_min=1100\ny_max=3100\nx_zero=2000\ny_zero=2100\n",
         {1000, 3000, 1100, 3100, 2000, 2100}},
        {"x_min=0123\nx_max=2900\ny_min=1050\ny_max=2900\nx_zero=2150\n", {123, 2900, 1050, 2900, 2150, 2150}},
        {"x_min=1050\nx_max=2150\ny_min=1050\ny_max=2900\nx_zero=2150\ny_zero=2150\n", d},
        {"x_zero=100000000000000\n", d},
    };
    for (const Case &c : cases) {
        sandbox::writeFile(kLeftFile, c.text);
        StickCalibration got = pk_read_cal_config(kLeftFile);
        EXPECT_EQ(memcmp(&got, &c.expected, sizeof got), 0) << c.text;
    }
    sandbox::removeFile(kLeftFile);
    StickCalibration missing = pk_read_cal_config(kLeftFile);
    EXPECT_EQ(memcmp(&missing, &d, sizeof d), 0);
}

TEST(JoypadCalibrationFile, SaveWritesTheFormatAndTheFlag)
{
    sandbox::removeFile(kRestartFlag);
    sandbox::removeFile(kLeftFile);
    // The fields run x_min, x_max, y_min, y_max, x_zero, y_zero, so here x_zero equals x_max at
    // 2900. A refused save must leave neither the file nor the restart flag behind.
    EXPECT_EQ(joypad_save_calibration(kLeftFile, {1200, 2900, 1300, 2990, 2900, 2100}), -1)
        << "a rest position at the end of its range is not saved";
    EXPECT_FALSE(sandbox::fileExists(kLeftFile));
    EXPECT_FALSE(sandbox::fileExists(kRestartFlag));
    ASSERT_EQ(joypad_save_calibration(kLeftFile, {1200, 2800, 1300, 2900, 2012, 2093}), 0);
    // The text is compared byte for byte; it uses the same keys, one per line, that the reader
    // test feeds in.
    EXPECT_EQ(sandbox::readFile(kLeftFile), "x_min=1200\nx_max=2800\ny_min=1300\ny_max=2900\nx_zero=2012\ny_zero=2093\n");
    EXPECT_TRUE(sandbox::fileExists(kRestartFlag));
    // The flag's presence is the whole message, so the file stays empty.
    EXPECT_EQ(sandbox::readFile(kRestartFlag), "");
}

TEST(JoypadTestWindow, KeyTablesAndTheSwap)
{
    // The index is the joystick button number; button 9 has no code and gives 0.
    const int buttons[] = {CODE_B, CODE_A, CODE_Y, CODE_X, CODE_L, CODE_R, CODE_SELECT, CODE_START, CODE_MENU, 0};
    for (int b = 0; b < 10; ++b)
        EXPECT_EQ(JoypadTestWindow::codeOfButton(b), buttons[b]) << b;
    EXPECT_EQ(JoypadTestWindow::codeOfKey(SDLK_SPACE), CODE_A);
    EXPECT_EQ(JoypadTestWindow::codeOfKey(SDLK_LCTRL), CODE_B);
    EXPECT_EQ(JoypadTestWindow::codeOfKey(SDLK_t), CODE_R2);
    EXPECT_EQ(JoypadTestWindow::codeOfKey(SDLK_q), 0);

    for (int swap : {0, 1}) {
        SetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP, swap);
        int confirm = swap ? CODE_B : CODE_A, cancel = swap ? CODE_A : CODE_B;
        JoypadTestWindow window;  // not initialised: no readers
        clearPopupList();
        EXPECT_EQ(window.handleCode(confirm), -1);
        EXPECT_EQ(gPopupList.size(), 1u) << "confirm opens the stick chooser";
        clearPopupList();
        // The choice is made directly instead of through the popup, which was cleared just before.
        window.chooseStick(StickCalibrator::kRightStick);
        EXPECT_EQ(window.state(), StickCalibrator::kRightRange);
        EXPECT_EQ(window.handleCode(CODE_X), -1);
        EXPECT_EQ(window.state(), StickCalibrator::kRightRange);
        // While a calibration runs, cancel only stops it and the window stays open; X, tried
        // above, does not even stop it.
        EXPECT_EQ(window.handleCode(cancel), -1);
        EXPECT_EQ(window.state(), StickCalibrator::kLive) << "cancelled half way";
        // Cancel leaves the live view on its release, so the page below
        // never sees that release; another key's release does not close it.
        EXPECT_EQ(window.handleCode(cancel), -1);
        // The cancel press is still pending here, and releasing confirm must not use it up.
        EXPECT_EQ(window.releaseCode(confirm), -1);
        EXPECT_EQ(window.releaseCode(cancel), CODE_BACK) << "cancel leaves the live view";
        EXPECT_EQ(window.releaseCode(cancel), -1) << "one close per cancel";
    }
    // The slot outlives this test, and the tests that follow expect the buttons unswapped unless
    // they set it themselves.
    SetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP, 0);
}

} // namespace
