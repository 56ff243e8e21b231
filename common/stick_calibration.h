#pragma once
#include <cstddef>

// A stick's calibration in raw frame units, kept in a text file of six
// "key=value" lines: "/mnt/UDISK/joypad.config" for the left stick and
// "/mnt/UDISK/joypad_right.config" for the right. The menu's calibration
// writes it; the menu and the stick daemon read it.
struct StickCalibration {
    int x_min;
    int x_max;
    int y_min;
    int y_max;
    int x_zero;
    int y_zero;
};

constexpr StickCalibration kStickCalibrationDefault = {1050, 2900, 1050, 2900, 2150, 2150};

#define STICK_CALIBRATION_LEFT_FILE "/mnt/UDISK/joypad.config"
#define STICK_CALIBRATION_RIGHT_FILE "/mnt/UDISK/joypad_right.config"
// Created after each save, for the outside service that restarts the daemon.
#define STICK_CALIBRATION_RESTART_FLAG "/tmp/orvani_inputd_restart"

// A calibration is usable when each axis has its rest position strictly
// inside its range: only then can a deflection be scaled on both sides.
bool stick_calibration_usable(const StickCalibration &calibration);

// Reads the six values from the file's text: for each key its first
// occurrence, the first "=" after it, and a decimal integer from at most
// valueWidth characters after that (up to the end of that line); a key
// without a readable number keeps its default. A result that is not usable
// is replaced as a whole by the defaults, and then false is returned.
bool stick_calibration_parse(const char *text, size_t length, size_t valueWidth, StickCalibration *calibration);

// The file's text: "x_min=%d\nx_max=%d\ny_min=%d\ny_max=%d\nx_zero=%d\ny_zero=%d\n".
// Returns its length (as snprintf does).
int stick_calibration_format(const StickCalibration &calibration, char *text, size_t size);
