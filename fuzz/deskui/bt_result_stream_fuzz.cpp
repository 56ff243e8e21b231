// The reader of the Bluetooth manager's result FIFO: the bytes of reads
// (the first byte of the input sets where they are cut) into objects, and
// each object into a result. Inputs go past the object limit, so objects
// dropped in pieces are covered too.
#include "fuzz_check.h"

#include "deskui/network/model/bt_result_stream.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // Pieces of 1 to 64 bytes, or reads of the reader's 1024.
    size_t piece = data[0] == 0xff ? 1024 : data[0] % 64 + 1;
    const char *text = reinterpret_cast<const char *>(data + 1);
    size_t length = size - 1;
    BtResultStream stream;
    std::vector<std::string> objects;
    for (size_t at = 0; at < length; at += piece) {
        for (const std::string &object : stream.feed(text + at, std::min(piece, length - at))) {
            fuzzExpect(object.front() == '{' && object.back() == '}', "an object is brace to brace");
            fuzzExpect(object.size() <= BtResultStream::kMaxObject, "no object is over the limit");
            objects.push_back(object);
            BtResult result;
            if (parseBtResult(object, &result)) {
                fuzzExpect(result.device.address.size() <= kBtAddressMax && result.device.name.size() <= kBtNameMax,
                           "the texts fit the device record");
                for (const device_info_t &device : result.devices)
                    fuzzExpect(device.connected == result.device.connected, "listed devices share the mark");
            }
        }
        fuzzExpect(stream.pending() <= BtResultStream::kMaxObject, "what waits is bounded");
    }
    // The same bytes in one read give the same objects, text for text.
    BtResultStream whole;
    fuzzExpect(whole.feed(text, length) == objects, "cutting the reads changes no object");
    return 0;
}
