/*
 * Checks JSON lookups that try a name with the current language appended before the plain name,
 * and the language setting that steers them. The members carry different numbers, so the value
 * found tells which variant was chosen. The language belongs to the whole process and outlives a
 * test, so a test whose result depends on it sets it before looking anything up.
 */
#include "common/localized_json.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// Owns the parsed tree and frees it even when a failed ASSERT leaves the test early. It must not
// be copied, as both copies would free the same tree.
struct Json {
    explicit Json(const char *text) : root(cJSON_Parse(text)) {}
    ~Json() { cJSON_Delete(root); }
    cJSON *root;
};

// Gives -1 when nothing is found, so the numbers in the test documents have to stay non-negative.
int valueOf(const cJSON *object, const char *name)
{
    const cJSON *item = jsonGetItem(object, name);
    return item ? item->valueint : -1;
}

TEST(LocalizedLookup, PrefersTheCurrentLanguageVariant)
{
    Json json(R"({"title": 1, "title.ch.lang": 2, "other": 3})");
    setSystemLanguage("ch.lang");
    EXPECT_EQ(valueOf(json.root, "title"), 2);
    setSystemLanguage("es.lang");
    EXPECT_EQ(valueOf(json.root, "title"), 1);
    EXPECT_EQ(valueOf(json.root, "missing"), -1);
}

TEST(LocalizedLookup, IgnoresLetterCaseInBothSteps)
{
    // "Label" finds its member through the variant name and "TITLE" through the plain one, so each
    // step is tried with letter case that differs.
    Json json(R"({"label.CH.LANG": 5, "title": 1})");
    setSystemLanguage("ch.lang");
    EXPECT_EQ(valueOf(json.root, "TITLE"), 1);
    EXPECT_EQ(valueOf(json.root, "Label"), 5);
}

TEST(LocalizedLookup, WithoutALanguageEnglishVariantsWin)
{
    Json json(R"({"title": 1, "title.en.lang": 2})");
    setSystemLanguage("");
    EXPECT_EQ(getSystemLanguage(), "en.lang");
    EXPECT_EQ(valueOf(json.root, "title"), 2);
}

TEST(LocalizedLookup, EmptyOrMissingObjectsFindNothing)
{
    Json empty("{}");
    EXPECT_EQ(jsonGetItem(empty.root, "a"), nullptr);
    EXPECT_EQ(jsonGetItem(nullptr, "a"), nullptr);
    EXPECT_FALSE(jsonHasItem(empty.root, "a"));
}

TEST(LocalizedLookup, ANameTooLongForItsVariantFallsBackToThePlainName)
{
    // name + ".ch.lang" is 68 bytes; a lookup that cut it to its 63-byte
    // buffer would build name + ".ch", the decoy.
    std::string name(60, 'n');
    std::string text = "{\"" + name + "\": 1, \"" + name + ".ch\": 2}";
    Json json(text.c_str());
    setSystemLanguage("ch.lang");
    EXPECT_EQ(valueOf(json.root, name.c_str()), 1);
}

TEST(LocalizedLookup, DeleteRemovesTheVariantFirst)
{
    Json json(R"({"title": 1, "title.jp.lang": 2})");
    setSystemLanguage("jp.lang");
    // One call removes one member: the Japanese variant goes and the plain title stays, which the
    // next lookup then falls back to.
    jsonDeleteItem(json.root, "title");
    EXPECT_EQ(cJSON_GetArraySize(json.root), 1);
    EXPECT_EQ(valueOf(json.root, "title"), 1);
    // With the variant gone, this takes out the plain member. A detached item no longer belongs to
    // the tree, so it is freed separately.
    cJSON *detached = jsonDetachItem(json.root, "TITLE");
    ASSERT_NE(detached, nullptr);
    cJSON_Delete(detached);
    EXPECT_EQ(cJSON_GetArraySize(json.root), 0);
}

TEST(LocalizedLookup, LocalKeyIsNameDotLanguage)
{
    char buffer[64];
    setSystemLanguage("ko.lang");
    EXPECT_STREQ(getLocalKey("label", buffer, sizeof buffer), "label.ko.lang");
}

TEST(SystemLanguage, KnownFilesExportTheirLocale)
{
    // The order matters: the check after the loop expects the locale of the last row, ko.lang. The
    // row in capitals shows that a file is recognised in either case while its name is kept as
    // given.
    const struct {
        const char *file;
        const char *lang;
    } cases[] = {
        {"en.lang", "en_US.UTF8"}, {"ch.lang", "zh_CN.UTF8"}, {"es.lang", "es_ES.UTF8"},
        {"pt.lang", "pt_BR.UTF8"}, {"JP.LANG", "ja_JP.UTF8"}, {"ko.lang", "ko_KR.UTF8"},
    };
    for (const auto &c : cases) {
        setSystemLanguage(c.file);
        EXPECT_EQ(getSystemLanguage(), c.file);
        ASSERT_NE(getenv("LANG"), nullptr);
        EXPECT_STREQ(getenv("LANG"), c.lang) << c.file;
    }
    setSystemLanguage("klingon.lang");
    EXPECT_EQ(getSystemLanguage(), "klingon.lang");
    EXPECT_STREQ(getenv("LANG"), "ko_KR.UTF8") << "an unknown language keeps the previous locale";
}

TEST(SystemLanguage, LongNamesAreCutTo63Characters)
{
    setSystemLanguage(std::string(100, 'x').c_str());
    EXPECT_EQ(getSystemLanguage().size(), 63u);
}

} // namespace
