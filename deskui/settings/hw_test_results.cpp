/*
 * Keeps the test verdicts in gTestStatus and in a JSON file, and the stress test's start time in a
 * second file. Recording a verdict changes one entry and then writes the whole array, so
 * readHardwareTestStatus should run first or the file's other verdicts are replaced by what memory
 * holds. The stored serial ties a file to one device.
 */
#include "deskui/settings/hw_test_results.h"

#include "common/file_helpers.h"
#include "common/logger.h"
#include "deskui/settings/device_serial.h"

#include <cjson/cJSON.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

int gTestStatus[kHwTestCount] = {};

namespace {
std::string deviceSerialText()
{
    return serialText(readDeviceSerial());
}
} // namespace

std::string hardwareTestText(const int status[kHwTestCount], const std::string &serial)
{
    cJSON *root = cJSON_CreateObject();
    char name[16];
    for (int i = 0; i < kHwTestCount; ++i) {
        snprintf(name, sizeof name, "testitem%d", i);
        cJSON_AddNumberToObject(root, name, status[i]);
    }
    cJSON_AddStringToObject(root, "serial", serial.c_str());
    char *text = cJSON_PrintUnformatted(root);
    cJSON_Delete(root);
    // Printing gives null on failure, which becomes an empty text.
    std::string out = text ? std::string(text) + "\n" : std::string();
    cJSON_free(text);
    return out;
}

void parseHardwareTestText(const char *text, size_t length, const std::string &serial, int status[kHwTestCount])
{
    // Cleared first, so the early returns below leave all tests untested.
    for (int i = 0; i < kHwTestCount; ++i)
        status[i] = 0;
    if (!text)
        return;
    cJSON *root = cJSON_ParseWithLength(text, length);
    // Also false for the null of a failed parse; deleting null does nothing.
    if (!cJSON_IsObject(root)) {
        cJSON_Delete(root);
        return;
    }
    char name[16];
    for (int i = 0; i < kHwTestCount; ++i) {
        snprintf(name, sizeof name, "testitem%d", i);
        const cJSON *item = cJSON_GetObjectItemCaseSensitive(root, name);
        if (cJSON_IsNumber(item))
            status[i] = item->valueint;
    }
    const cJSON *owner = cJSON_GetObjectItemCaseSensitive(root, "serial");
    // The verdicts were read before the owner was known, so a missing or foreign serial clears
    // them again.
    if (!cJSON_IsString(owner) || serial != owner->valuestring)
        for (int i = 0; i < kHwTestCount; ++i)
            status[i] = 0;
    cJSON_Delete(root);
}

void writeHardwareTestStatus()
{
    std::string text = hardwareTestText(gTestStatus, deviceSerialText());
    if (writeFileAtomic(HW_TEST_RESULT_FILE, text.data(), text.size(), false) != 0)
        oprintf("write %s fail\n", HW_TEST_RESULT_FILE);
    sync();
}

void setHardwareTestStatus(int item, int verdict)
{
    // The item indexes the array, so an unknown one is dropped without touching the file.
    if (item < 0 || item >= kHwTestCount)
        return;
    gTestStatus[item] = verdict;
    writeHardwareTestStatus();
}

void readHardwareTestStatus()
{
    std::string text;
    FILE *fp = fopen(HW_TEST_RESULT_FILE, "re");
    if (fp) {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, fp)) > 0 && text.size() < 65536)
            text.append(buffer, got);
        fclose(fp);
    }
    parseHardwareTestText(fp ? text.data() : nullptr, text.size(), deviceSerialText(), gTestStatus);
}

int stressRunSeconds()
{
    FILE *fp = fopen(HW_STRESS_START_FILE, "rb");
    if (!fp) {
        oprintf("open stress fail\n");
        return -1;
    }
    // The file is the raw int that writeStressStartTime stores, in the machine's own byte order; a
    // shorter file counts as no start.
    int start = 0;
    size_t got = fread(&start, 1, sizeof start, fp);
    fclose(fp);
    if (got != sizeof start) {
        oprintf("readed %d bytes data %d\n", static_cast<int>(got), start);
        return -1;
    }
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    long seconds = static_cast<long>(now.tv_sec) - start;
    // A wall clock set back since the start would give a negative time. Normally a start of 1000
    // and a now of 1090 give 90.
    if (seconds < 0)
        seconds = 0;
    oprintf("tv_sec=%d, ms=%d, mStressRunSeconds=%d\n", static_cast<int>(now.tv_sec),
            static_cast<int>(now.tv_nsec / 1000000), static_cast<int>(seconds));
    return static_cast<int>(seconds);
}

void writeStressStartTime()
{
    int start = static_cast<int>(time(nullptr));
    FILE *fp = fopen(HW_STRESS_START_FILE, "wb");
    if (!fp)
        return;
    fwrite(&start, 1, sizeof start, fp);
    fclose(fp);
}
