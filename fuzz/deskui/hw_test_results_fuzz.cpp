// The hardware test result file as the test list reads it: whatever the
// file holds, the verdicts read back from the file written for them are the
// same, and a file of another device gives none.
#include "fuzz_check.h"

#include "deskui/settings/hw_test_results.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string serial = "0A1B2C3D4E";
    int status[kHwTestCount];
    parseHardwareTestText(reinterpret_cast<const char *>(data), size, serial, status);
    std::string written = hardwareTestText(status, serial);
    fuzzExpect(!written.empty() && written.back() == '\n', "the file ends with one newline");
    int again[kHwTestCount];
    parseHardwareTestText(written.data(), written.size(), serial, again);
    for (int i = 0; i < kHwTestCount; ++i)
        fuzzExpect(again[i] == status[i], "the verdicts written read back the same");
    parseHardwareTestText(written.data(), written.size(), "FFFFFFFFFF", again);
    for (int i = 0; i < kHwTestCount; ++i)
        fuzzExpect(again[i] == 0, "another device's file gives no verdict");
    return 0;
}
