#pragma once
// The verdicts of the hardware tests and their file, /mnt/test_result.json:
// one unformatted JSON object with testitem0 (keys) to testitem4 (SD card)
// and the device's serial last, then a newline. 1 pass, -1 fail, anything
// else untested.
#include <cstddef>
#include <string>

#define HW_TEST_RESULT_FILE "/mnt/test_result.json"
#define HW_STRESS_START_FILE "/tmp/.stress_start_time"

constexpr int kHwTestCount = 5;
enum HwTestItem { kHwKeyTest = 0, kHwLcdTest, kHwSoundTest, kHwUsbKeyboardTest, kHwSdCardTest };

extern int gTestStatus[kHwTestCount];

// The file's text for the verdicts and the serial.
std::string hardwareTestText(const int status[kHwTestCount], const std::string &serial);
// Reads a result file's text into status: every numeric verdict, and all
// of them untested when the serial is missing or another device's.
void parseHardwareTestText(const char *text, size_t length, const std::string &serial, int status[kHwTestCount]);

// Records a verdict and writes the file at once (replaced whole, then sync).
void setHardwareTestStatus(int item, int verdict);
void writeHardwareTestStatus();
// gTestStatus from the file, for this device's serial.
void readHardwareTestStatus();

// The seconds the stress test has run, from its start file; -1 without one.
int stressRunSeconds();
void writeStressStartTime();
