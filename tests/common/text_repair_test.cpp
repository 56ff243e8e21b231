/*
 * Checks the text repair helpers on literal byte strings: UTF-8 validity with its lead count, GBK
 * text brought back from double encoding, output kept on failure, and left trimming.
 */
#include "common/text_repair.h"

#include <gtest/gtest.h>

namespace {
struct Utf8Case {
    const char *name;
    std::string text;
    bool valid;
    // Two-byte leads: the C3, C3 and C2 of the latin-1 row give 3, while three- and four-byte
    // characters add none.
    int leads;
};

TEST(TextRepair, Utf8Check)
{
    // "\xC3" "a" is split because the hex escape would otherwise take the a as another digit.
    const Utf8Case cases[] = {
        {"empty", "", true, 0},
        {"ascii", "hello", true, 0},
        {"latin-1 letters", "\xC3\xA9t\xC3\xA9 \xC2\xB0", true, 3},
        {"three and four bytes", "\xE4\xB8\xAD\xF0\x9F\x8E\xB5", true, 0},
        {"lone continuation", "a\x80", false, 0},
        {"lead cut off at the end", "ab\xC3", false, 1},
        {"three-byte cut off", "\xE4\xB8", false, 0},
        {"lead followed by ascii", "\xC3" "a", false, 1},
        {"byte never in utf-8", "\xFF", false, 0},
    };
    for (const Utf8Case &c : cases) {
        int leads = -1;
        EXPECT_EQ(is_valid_utf8(c.text, &leads), c.valid) << c.name;
        // The count is compared for valid text only, so the leads of invalid rows are not checked.
        if (c.valid) {
            EXPECT_EQ(leads, c.leads) << c.name;
        }
    }
    EXPECT_TRUE(is_valid_utf8("abc", nullptr));
}

TEST(TextRepair, DoubleEncodedGbkComesBack)
{
    // "中文" in GBK is D6 D0 CE C4; read as Latin-1 and stored as UTF-8.
    std::string out;
    ASSERT_EQ(fix_double_encoding("\xC3\x96\xC3\x90\xC3\x8E\xC3\x84", &out), 0);
    EXPECT_EQ(out, "\xE4\xB8\xAD\xE6\x96\x87");
}

TEST(TextRepair, FailedStepLeavesOutputAlone)
{
    // Preset so that a write by either failing call shows in the final comparison.
    std::string out = "untouched";
    // Not representable in Latin-1.
    EXPECT_EQ(fix_double_encoding("\xE4\xB8\xAD", &out), -1);
    // 0xFF is no GBK byte.
    EXPECT_EQ(fix_double_encoding("\xC3\xBF", &out), -1);
    EXPECT_EQ(out, "untouched");
}

TEST(TextRepair, LeftTrim)
{
    EXPECT_EQ(ltrim(" \t\r\n\f\vTitle  "), "Title  ");
    EXPECT_EQ(ltrim("   "), "");
    EXPECT_EQ(ltrim("x"), "x");
}
} // namespace
