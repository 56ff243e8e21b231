// The download tool's log, read while a package downloads.
#include "fuzz_check.h"

#include "deskui/network/model/wget_log.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The bytes are passed without an added NUL, so the parser must stop at size.
    WGET_MSG msg = parseWgetLog(reinterpret_cast<const char *>(data), size);
    fuzzExpect(msg.percent >= 0 && msg.percent <= 100, "a percent from 0 to 100");
    fuzzExpect(msg.downloaded >= 0 && msg.totalLength >= 0, "no negative sizes");
    // The search is bounded by the array, so an unterminated name fails without being read past.
    fuzzExpect(memchr(msg.fileName, '\0', sizeof(msg.fileName)) != nullptr, "the file name terminated");
    return 0;
}
