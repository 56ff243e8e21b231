// The stick calibration files under kill -9: the menu may be killed (power
// key, the start script, a crash) while it saves one, and the stick daemon
// reads it at its next start; the menu's next start removes what a killed
// save left beside it.
#include "common/stick_calibration.h"
#include "deskui/settings/joypad_calibration_file.h"
#include "kill_during_saves.h"
#include "sandbox_support.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

// Calibration number n: a usable range that moves with n.
StickCalibration calibrationOf(long n)
{
    int shift = static_cast<int>(n % 200);
    return {1000 + shift, 3000 + shift, 1100 + shift, 2900 + shift, 2000 + shift, 2050 + shift};
}

std::string textOf(long n)
{
    if (n == 0)
        return "";
    char text[160];
    int length = stick_calibration_format(calibrationOf(n), text, sizeof text);
    return std::string(text, static_cast<size_t>(length > 0 ? length : 0));
}

TEST(CalibrationCrashSafety, TheFileIsTheOldOrTheNewAndStartUpRemovesLeftovers)
{
    for (const char *path : {STICK_CALIBRATION_LEFT_FILE, STICK_CALIBRATION_RIGHT_FILE}) {
        SCOPED_TRACE(path);
        sandbox::removeFile(path);
        sandbox::KillDuringSaves run;
        run.path = path;
        run.save = [path](long n) { joypad_save_calibration(path, calibrationOf(n)); };
        run.contentOf = textOf;
        run.startUpCleanup = [] { removeLeftoverCalibrationTemporaries(); };
        run.kills = 300;
        sandbox::expectSoundAfterKills(path, run);
        fflush(stdout); // not again from the next run's children
        sandbox::removeFile(path);
    }
}

} // namespace
