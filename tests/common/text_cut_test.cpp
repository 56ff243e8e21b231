// Names cut to a byte width: never inside a UTF-8 character, and text that
// is not UTF-8 keeps its width.
#include "common/text_cut.h"

#include <gtest/gtest.h>

TEST(TextCut, CutsAtACharacterBoundary)
{
    const struct {
        const char *text;
        size_t max;
        const char *cut;
    } cases[] = {
        {"short", 10, "short"},
        {"abcdef", 3, "abc"},
        {"ab\xC3\xA9", 3, "ab"},                 // é (2 bytes) would be split
        {"ab\xC3\xA9z", 4, "ab\xC3\xA9"},        // é ends at the cut
        {"a\xE4\xB8\xAD\xE6\x96\x87", 3, "a"},   // 中 would be split after 2 of 3
        {"a\xE4\xB8\xAD\xE6\x96\x87", 5, "a\xE4\xB8\xAD"},
        {"\xF0\x9F\x8E\xAEx", 3, ""},            // a 4-byte character
        {"\xF0\x9F\x8E\xAEx", 4, "\xF0\x9F\x8E\xAE"},
        {"\x80\x80\x80\x80\x80\x80", 4, "\x80\x80\x80\x80"}, // no lead byte: cut as bytes
        {"a\xC3\xA9\xA9\xA9\xA9", 4, "a\xC3\xA9\xA9"},       // too many continuations
    };
    for (const auto &c : cases) {
        std::string text = c.text;
        cutUtf8(text, c.max);
        EXPECT_EQ(text, c.cut) << c.text << " at " << c.max;
    }
}
