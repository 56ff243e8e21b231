/*
 * Everything starts neutral: no turbo, no rotation, default calibrations until main loads them.
 */
#include "daemon_state.h"

std::atomic<uint8_t> s_turbo_bits_l{0};
std::atomic<uint8_t> s_turbo_bits_r{0};
std::atomic<int> s_rotate_270{0};
StickCalibration s_cal_l = kStickCalibrationDefault;
StickCalibration s_cal_r = kStickCalibrationDefault;
