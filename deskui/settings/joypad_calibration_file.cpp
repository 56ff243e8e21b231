#include "deskui/settings/joypad_calibration_file.h"

#include "common/file_helpers.h"
#include "common/logger.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr size_t kValueWidth = 15;
constexpr size_t kFileBufferSize = 4096;
} // namespace

StickCalibration pk_read_cal_config(const char *path)
{
    char text[kFileBufferSize] = {};
    size_t length = 0;
    if (FILE *fp = fopen(path, "rbe")) {
        length = fread(text, 1, sizeof text - 1, fp);
        fclose(fp);
        oprintf("file %s len=%d\n", path, static_cast<int>(length));
    } else {
        oprintf("can not open %s\n", path);
    }
    StickCalibration calibration;
    if (!stick_calibration_parse(text, length, kValueWidth, &calibration))
        oprintf("defaule_cal_config\n");
    oprintf("pk_read_cal_config: [%d %d %d] [%d %d %d]\n", calibration.x_min, calibration.x_zero,
            calibration.x_max, calibration.y_min, calibration.y_zero, calibration.y_max);
    return calibration;
}

int joypad_save_calibration(const char *path, const StickCalibration &calibration)
{
    // A calibration the readers would refuse would only replace a good one
    // by the defaults.
    if (!stick_calibration_usable(calibration)) {
        oprintf("calibration of %s not usable, not saved\n", path);
        return -1;
    }
    char text[160];
    int length = stick_calibration_format(calibration, text, sizeof text);
    // The stick daemon reads the file at its start, possibly while it is
    // being written: it must see the old file or the new one, never half.
    if (length <= 0 || writeFileAtomic(path, text, static_cast<size_t>(length), true) != 0) {
        oprintf("can not write %s\n", path);
        return -1;
    }
    int flag = open(STICK_CALIBRATION_RESTART_FLAG, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (flag >= 0)
        close(flag);
    oprintf("saved %s\n", path);
    return 0;
}

int removeLeftoverCalibrationTemporaries()
{
    return removeLeftoverTemporaries(STICK_CALIBRATION_LEFT_FILE) +
           removeLeftoverTemporaries(STICK_CALIBRATION_RIGHT_FILE);
}
