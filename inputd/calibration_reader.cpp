/*
 * Loads one stick's calibration text through a stack buffer and logs the six numbers the daemon
 * will run with.
 */
#include "calibration_reader.h"

#include "common/whole_file.h"

#include <cstdio>

namespace {
constexpr size_t kValueWidth = 4;
constexpr int kFileBufferSize = 4096;
} // namespace

StickCalibration pk_read_cal_config(const char *path)
{
    char text[kFileBufferSize] = {};
    int length = fileToMem(path, text, sizeof text);
    // A missing or unreadable file leaves the text empty: all defaults.
    StickCalibration calibration;
    // A false result is only logged; the calibration is printed and returned either way.
    if (!stick_calibration_parse(text, static_cast<size_t>(length), kValueWidth, &calibration))
        printf("defaule_cal_config\n");
    printf("pk_read_cal_config: [%d %d %d] [%d %d %d]\n", calibration.x_min, calibration.x_zero, calibration.x_max,
           calibration.y_min, calibration.y_zero, calibration.y_max);
    return calibration;
}
