#include "common/text_cut.h"

namespace {
bool continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length a lead byte announces (1 for any byte that leads nothing).
size_t sequenceLength(unsigned char c)
{
    if ((c & 0xE0) == 0xC0)
        return 2;
    if ((c & 0xF0) == 0xE0)
        return 3;
    if ((c & 0xF8) == 0xF0)
        return 4;
    return 1;
}
} // namespace

void cutUtf8(std::string &text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return;
    size_t end = maxBytes;
    // Back to the lead byte of the character the cut falls in, when its
    // sequence goes past the cut; bytes of no sequence (not UTF-8) are cut
    // where they are, so such a name keeps its width.
    size_t lead = end;
    while (lead > 0 && end - lead < 3 && continuation(static_cast<unsigned char>(text[lead])))
        --lead;
    if (lead < end && continuation(static_cast<unsigned char>(text[end])) &&
        lead + sequenceLength(static_cast<unsigned char>(text[lead])) > end)
        end = lead;
    text.resize(end);
}
