// The reader of the Bluetooth manager's result FIFO: the bytes of reads
// (the first byte of the input sets where they are cut) into objects, and
// each object into a result.
#include "fuzz_check.h"

#include "deskui/network/model/bt_result_stream.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    size_t piece = data[0] % 64 + 1;
    const char *text = reinterpret_cast<const char *>(data + 1);
    size_t length = size - 1;
    BtResultStream stream;
    size_t objects = 0;
    for (size_t at = 0; at < length; at += piece) {
        for (const std::string &object : stream.feed(text + at, std::min(piece, length - at))) {
            fuzzExpect(object.front() == '{' && object.back() == '}', "an object is brace to brace");
            ++objects;
            BtResult result;
            if (parseBtResult(object, &result)) {
                fuzzExpect(result.device.address.size() <= kBtAddressMax && result.device.name.size() <= kBtNameMax,
                           "the texts fit the device record");
                for (const device_info_t &device : result.devices)
                    fuzzExpect(device.connected == result.device.connected, "listed devices share the mark");
            }
        }
        fuzzExpect(stream.pending() <= BtResultStream::kMaxObject + piece, "what waits is bounded");
    }
    // The same bytes in one read give the same objects.
    BtResultStream whole;
    fuzzExpect(whole.feed(text, length).size() == objects, "cutting the reads changes no object");
    return 0;
}
