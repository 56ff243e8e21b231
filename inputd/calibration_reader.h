#pragma once
#include "common/stick_calibration.h"

// The daemon's reader of a stick's calibration file: a value is read from at
// most its first 4 characters; a missing file, missing keys or a calibration
// whose rest position is not inside its range give the defaults.
StickCalibration pk_read_cal_config(const char *path);
