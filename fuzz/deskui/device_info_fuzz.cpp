// The readers of the device information page over what the kernel and the
// identity data hand them. The first byte chooses the reader: 0 the
// serial number, 1 /proc/meminfo, 2 /proc/version; the rest is the file.
#include "fuzz_check.h"

#include "deskui/settings/device_info.h"
#include "deskui/settings/device_serial.h"

#include <cctype>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const char *text = reinterpret_cast<const char *>(data + 1);
    size_t length = size - 1;
    switch (data[0] % 3) {
    case 0: {
        DeviceSerial serial;
        if (parseSerialNumber(text, length, serial)) {
            std::string shown = serialText(serial);
            fuzzExpect(shown.size() == 10, "a serial text has ten digits");
            for (char c : shown)
                fuzzExpect(isxdigit(static_cast<unsigned char>(c)) && !islower(static_cast<unsigned char>(c)),
                           "a serial text is upper-case hexadecimal");
        }
        break;
    }
    case 1: {
        std::string shown = memoryText(text, length);
        fuzzExpect(!shown.empty() && shown.back() == 'M', "the memory is shown in megabytes");
        break;
    }
    default: {
        std::string shown = linuxVersionText(text, length);
        fuzzExpect(shown.find_first_of("\t\n\r") == std::string::npos, "the kernel version is one line");
        break;
    }
    }
    return 0;
}
