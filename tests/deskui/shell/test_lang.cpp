// Language files: the first start's English file and short copies, lookups
// with their bounds and fallbacks, merging, and formats that do not match.
#include "shell_test_env.h"

#include "common/localized_json.h"
#include "deskui/shell/lang.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

namespace {

// The fixture deletes this whole directory before each test, so the tests need write access to the
// real absolute path and nothing worth keeping may lie in it.
const char kDir[] = "/usr/orvani/res/lang";

// Each test starts with no language files and English selected. Tests write their own files first
// and call initLang() afterwards, because that call is what reads the directory; a file written
// later would not be seen by the lookups.
class Languages : public testing::Test {
protected:
    void SetUp() override
    {
        shelltest::removeTree(kDir);
        setSystemLanguage("en.lang");
    }
    // The chosen language outlives a test, so one that switches to fr.lang would otherwise leave
    // that choice to whatever runs next in the process.
    void TearDown() override { setSystemLanguage("en.lang"); }

    static void langFile(const std::string &name, const std::string &json)
    {
        shelltest::writeFile(std::string(kDir) + "/" + name, json);
    }
};

TEST_F(Languages, AFirstStartWritesEnglishAndItsShortCopy)
{
    initLang();
    cJSON *english = cJSON_Parse(shelltest::readFile(std::string(kDir) + "/en.lang").c_str());
    ASSERT_NE(english, nullptr);
    // The count fits the strings with ids 0 to 212, which are 213 entries, plus the "lang" entry.
    // Adding a built-in string changes this number, the one for the short copy and the bounds in
    // LookupBounds.
    EXPECT_EQ(cJSON_GetArraySize(english), 214);
    EXPECT_STREQ(cJSON_GetObjectItem(english, "lang")->valuestring, "English");
    EXPECT_STREQ(cJSON_GetObjectItem(english, "58")->valuestring, "SD space low\n%dM left");
    cJSON_Delete(english);
    cJSON *shortCopy = cJSON_Parse(shelltest::readFile(std::string(kDir) + "/en.lang.short").c_str());
    ASSERT_NE(shortCopy, nullptr);
    // The first key is "88", and ids 88 to 212 make 125 entries, so the count leaves no room for a
    // "lang" entry in the short copy.
    EXPECT_EQ(cJSON_GetArraySize(shortCopy), 125);
    EXPECT_STREQ(shortCopy->child->string, "88");
    cJSON_Delete(shortCopy);
    ASSERT_EQ(sLangStrs.size(), 1u);
    EXPECT_EQ(sLangStrs[0].name, "en.lang");
}

TEST_F(Languages, LookupBounds)
{
    initLang();
    // The two ends fail differently: a negative id gives an empty string, while 213, the first id
    // past the last string, gives a visible marker. Neither returns null, so callers can print the
    // result directly.
    EXPECT_STREQ(getLangStr(-1), "");
    EXPECT_STREQ(getLangStr(213), "wrongbeef");
    EXPECT_STREQ(getLangStr(0), "Games");
    EXPECT_STREQ(getLangStr(212), "Search All");
    EXPECT_STREQ(getLangStr(75), "LOADING");
}

TEST_F(Languages, AFileAnswersWhatItHasAndEnglishTheRest)
{
    // The four files cover one case each: a full header with a number where string 1 should be, a
    // header without an icon, valid JSON without "lang", and text that does not parse.
    langFile("fr.lang", R"({"lang": "Francais", "icon": "fr.png", "0": "Jeux", "1": 7})");
    langFile("de.lang", R"({"lang": "Deutsch", "0": "Spiele"})");
    langFile("xx.lang", R"({"0": "no display name"})");
    langFile("bad.lang", "{broken");
    initLang();
    std::vector<LanguageDesc> *list = getLangList();
    std::vector<std::string> names;
    for (const LanguageDesc &desc : *list)
        names.push_back(desc.name);
    // English, fr.lang and de.lang make three; the file without "lang" and the broken one are left
    // out.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "en.lang");
    // Only English has a checked place, the first. The others are found by name, so the test does
    // not depend on the order in which the directory is read.
    for (const LanguageDesc &desc : *list) {
        if (desc.name == "fr.lang") {
            EXPECT_EQ(desc.icon, "skin/fr.png");
        } else if (desc.name == "de.lang") {
            EXPECT_EQ(desc.icon, ""); // no icon, whatever the file before had
        }
    }
    setSystemLanguage("fr.lang");
    EXPECT_STREQ(getLangStr(0), "Jeux");
    EXPECT_STREQ(getLangStr(1), "Favorites"); // not a string: English
    EXPECT_STREQ(getLangStr(15), "Settings");
    EXPECT_TRUE(shelltest::exists(std::string(kDir) + "/fr.lang.short"));
    // A file that is refused for the list gets no short copy either.
    EXPECT_FALSE(shelltest::exists(std::string(kDir) + "/xx.lang.short"));
    // A language whose file was never read answers in English.
    setSystemLanguage("ch.lang");
    EXPECT_STREQ(getLangStr(0), "Games");
}

TEST_F(Languages, TwoFilesOfOneLanguageMergeUnderTheShorterName)
{
    // Both files give the same "lang" value, and that value, not the file name, decides that they
    // belong together. Which of the two texts for string 0 wins is left open here.
    langFile("espanol.lang", R"({"lang": "Espanol", "0": "Juegos largos"})");
    langFile("es.lang", R"({"lang": "Espanol", "0": "Juegos"})");
    initLang();
    int spanish = 0;
    for (const LanguageStrs &language : sLangStrs) {
        if (language.lang == "Espanol") {
            ++spanish;
            EXPECT_EQ(language.name, "es.lang");
        }
    }
    EXPECT_EQ(spanish, 1);
}

TEST_F(Languages, AnExistingShortFileIsNeverRewritten)
{
    langFile("fr.lang", R"({"lang": "Francais"})");
    // The content is deliberately not JSON, so any regenerated copy would differ from it.
    langFile("fr.lang.short", "kept");
    initLang();
    EXPECT_EQ(shelltest::readFile(std::string(kDir) + "/fr.lang.short"), "kept");
}

TEST_F(Languages, ADamagedEnglishFileIsReplacedInMemoryOnly)
{
    langFile("en.lang", "{broken");
    initLang();
    EXPECT_STREQ(getLangStr(0), "Games");
    // The text on disk stays as it was, so a user's damaged file can still be repaired by hand.
    EXPECT_EQ(shelltest::readFile(std::string(kDir) + "/en.lang"), "{broken");
}

// Callers fill these strings with printf; a translation that asks for other
// arguments would read the wrong ones, so the built-in string is used.
TEST_F(Languages, TranslationsMustTakeTheSameArguments)
{
    // Strings 150 and 97 keep the built-in arguments and are accepted. String 151 swaps %d for %s,
    // 58 adds a second %d, and 0 adds a %s where "Games" takes nothing, so those three fall back
    // to English one by one while the rest of the file stays in use.
    langFile("fr.lang", R"({"lang": "Francais",
        "150": "%d jeu", "151": "%s jeux", "58": "SD faible\n%dM reste %d", "63": "%5dMHz", "87": "100%% %d s",
        "0": "Jeux %s", "97": "Fiche %d/%d"})");
    initLang();
    setSystemLanguage("fr.lang");
    EXPECT_STREQ(getLangStr(150), "%d jeu");
    EXPECT_STREQ(getLangStr(151), "%d Games");
    EXPECT_STREQ(getLangStr(58), "SD space low\n%dM left");
    EXPECT_STREQ(getLangStr(63), "%5dMHz"); // a width changes no argument
    EXPECT_STREQ(getLangStr(87), "100%% %d s");
    EXPECT_STREQ(getLangStr(0), "Games");
    EXPECT_STREQ(getLangStr(97), "Fiche %d/%d");
}

TEST(FormatArguments, Comparison)
{
    EXPECT_TRUE(sameFormatArguments("%d Games", "Jeux: %d"));
    // A doubled percent sign prints itself and takes no argument, so it equals plain text.
    EXPECT_TRUE(sameFormatArguments("plain", "%% sign"));
    // The length modifier counts, because printf would read a long where the caller passed an int.
    EXPECT_FALSE(sameFormatArguments("%d", "%ld"));
    // A star takes its width from an additional int argument, which the caller does not pass.
    EXPECT_FALSE(sameFormatArguments("%d", "%*d"));
    // A percent sign at the very end starts a conversion that never finishes, so the format is
    // refused even though its %d matches.
    EXPECT_FALSE(sameFormatArguments("%d", "%d %"));
    EXPECT_FALSE(sameFormatArguments("%d/%d", "%d"));
    // Widths and precisions are bounded to two digits.
    EXPECT_FALSE(sameFormatArguments("%d Games", "%999999999d Games"));
    EXPECT_FALSE(sameFormatArguments("%d Games", "%100d Games"));
    EXPECT_FALSE(sameFormatArguments("%s", "%.999s"));
    EXPECT_FALSE(sameFormatArguments("%s", "%5.999s"));
    // The minus is a flag and not a digit of the width; 99 is the largest width of two digits.
    EXPECT_TRUE(sameFormatArguments("%d", "%-99d"));
    EXPECT_TRUE(sameFormatArguments("%s", "%12.34s"));
}

} // namespace
