#pragma once
#include "common/stick_calibration.h"

#include <atomic>
#include <cstdint>

// What the main loop keeps and the two frame readers read: the turbo masks
// of both halves (a set bit auto-fires that button bit) and the rotated
// button layout, each read and written as a whole; and the calibrations,
// read once at start before the readers start.
extern std::atomic<uint8_t> s_turbo_bits_l;
extern std::atomic<uint8_t> s_turbo_bits_r;
extern std::atomic<int> s_rotate_270;
extern StickCalibration s_cal_l;
extern StickCalibration s_cal_r;

// Frames are dropped while the device is suspended, unless it is kept awake.
#define INPUTD_FLAG_FOLDER "/tmp"
#define INPUTD_SUSPEND_NAME "system_suspend"
#define INPUTD_STAY_ALIVE_NAME "stay_alive"
#define INPUTD_SUSPEND_FLAG INPUTD_FLAG_FOLDER "/" INPUTD_SUSPEND_NAME
