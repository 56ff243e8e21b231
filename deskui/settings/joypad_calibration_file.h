#pragma once
// The menu's side of the stick calibration files: its reader and the save
// after a calibration, which also leaves the flag for the service that
// restarts the stick daemon.
#include "common/stick_calibration.h"

// The calibration in the file; the defaults when the file is missing, a key
// has no number, or the result has a rest position outside its range.
StickCalibration pk_read_cal_config(const char *path);

// Replaces the file whole with the calibration, then creates the restart
// flag; 0, or -1 (nothing written, no flag) when the calibration is not
// usable or the file cannot be written.
int joypad_save_calibration(const char *path, const StickCalibration &calibration);

// Removes the temporary files that saves of both sticks' files, killed or
// cut by a power loss, left beside them; the menu calls it at start. The
// number of files removed.
int removeLeftoverCalibrationTemporaries();
