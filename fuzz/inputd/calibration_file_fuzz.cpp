// A stick calibration file as the daemon (values of up to 4 characters) and
// the menu (up to 15) read it. Whatever the text, the result is a usable
// calibration; written back and read again it stays the same.
#include "fuzz_check.h"

#include "common/stick_calibration.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    for (size_t width : {size_t(4), size_t(15)}) {
        StickCalibration read{};
        stick_calibration_parse(text, size, width, &read);
        fuzzExpect(stick_calibration_usable(read), "only a usable calibration comes out");
        char written[160];
        int n = stick_calibration_format(read, written, sizeof written);
        fuzzExpect(n > 0 && static_cast<size_t>(n) < sizeof written, "the file text fits");
        StickCalibration again{};
        fuzzExpect(stick_calibration_parse(written, static_cast<size_t>(n), 15, &again),
                   "a written calibration reads back as usable");
        fuzzExpect(memcmp(&read, &again, sizeof read) == 0, "and the same");
    }
    return 0;
}
