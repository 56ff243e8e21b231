/*
 * Reduces a name to one byte per code point in a single pass: ASCII is copied, and longer
 * sequences are decoded and looked up in gPinyinMap, which loadPinyinMap must have filled first,
 * or each of them gives a blank.
 */
#include "deskui/library/model/pinyin_initials.h"
#include "deskui/library/model/pinyin_table.h"

#include <cstring>

std::map<uint32_t, std::string> gPinyinMap;

void loadPinyinMap()
{
    gPinyinMap.clear();
    // The table is sorted, so every insertion goes at the end.
    for (size_t i = 0; i < thePinyinDataCount; ++i)
        gPinyinMap.emplace_hint(gPinyinMap.end(), thePinyinData[i].code, thePinyinData[i].syllable);
}

namespace {
// The length a lead byte announces; a stray continuation byte counts as one.
size_t sequenceLength(unsigned char lead)
{
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return 4;
}
} // namespace

std::string GetPinyinInitials2(const char *name)
{
    std::string initials;
    if (!name)
        return initials;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(name);
    size_t left = strlen(name);
    initials.reserve(left);
    while (left > 0) {
        if (*p < 0x80) {
            initials += static_cast<char>(*p);
            ++p;
            --left;
            continue;
        }
        size_t length = sequenceLength(*p);
        // Without this cap a last character cut short would make left wrap around below zero.
        if (length > left)
            length = left;
        // The mask strips the length bits of the lead byte, then each further byte adds six bits:
        // E4 B8 AD gives 4, 0x138 and at last 0x4E2D.
        uint32_t code = length == 1 ? *p : *p & (0x7F >> length);
        for (size_t i = 1; i < length; ++i)
            code = (code << 6) | (p[i] & 0x3F);
        p += length;
        left -= length;
        auto found = gPinyinMap.find(code);
        initials += found != gPinyinMap.end() && !found->second.empty() ? found->second[0] : ' ';
    }
    return initials;
}
