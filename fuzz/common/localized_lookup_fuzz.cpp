// The localized member lookup over any JSON a program reads. The input is
// "<language byte><member name>\n<JSON text>". Every object of the document
// is asked for the name; the answer must be the first member named
// "<name>.<language>" (when that name is not too long to be formed) or else
// the first named "<name>", both compared without regard to ASCII case, and
// detaching it must take exactly that member out.
#include "fuzz_check.h"

#include "common/localized_json.h"

#include <cjson/cJSON.h>
#include <cstdint>
#include <cstring>
#include <strings.h>

namespace {
const char *const kLanguages[] = {"en.lang", "ch.lang", "EN.LANG", "fr.lang", "",
                                  "a-language-file-name-long-enough-to-push-any-localized-name-past-its-bound.lang"};

cJSON *firstNamed(const cJSON *object, const std::string &name)
{
    for (cJSON *item = object->child; item; item = item->next)
        if (item->string && strcasecmp(item->string, name.c_str()) == 0)
            return item;
    return nullptr;
}

void checkObject(cJSON *object, const std::string &name, const std::string &language)
{
    std::string localized = name + "." + language;
    cJSON *expected = nullptr;
    if (localized.size() < 64)
        expected = firstNamed(object, localized);
    if (!expected)
        expected = firstNamed(object, name);
    fuzzExpect(jsonGetItem(object, name.c_str()) == expected, "the lookup finds the member a reader expects");
    fuzzExpect(jsonHasItem(object, name.c_str()) == (expected != nullptr), "presence agrees with the lookup");
    if (!expected)
        return;
    int before = cJSON_GetArraySize(object);
    cJSON *detached = jsonDetachItem(object, name.c_str());
    fuzzExpect(detached == expected, "the detached member is the one looked up");
    fuzzExpect(cJSON_GetArraySize(object) == before - 1, "detaching takes out exactly one member");
    for (cJSON *item = object->child; item; item = item->next)
        fuzzExpect(item != detached, "a detached member is no longer in its object");
    cJSON_Delete(detached);
}

void walk(cJSON *node, const std::string &name, const std::string &language, int depth)
{
    if (depth > 64)
        return;
    for (cJSON *child = node->child; child; child = child->next)
        walk(child, name, language, depth + 1);
    if (cJSON_IsObject(node))
        checkObject(node, name, language);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    std::string language = kLanguages[data[0] % (sizeof kLanguages / sizeof kLanguages[0])];
    std::string rest = fuzzText(data + 1, size - 1);
    size_t newline = rest.find('\n');
    if (newline == std::string::npos)
        return 0;
    std::string name = rest.substr(0, newline);
    if (name.find('\0') != std::string::npos)
        return 0;
    setSystemLanguage(language.c_str());
    // The language name is kept to 63 bytes.
    fuzzExpect(getSystemLanguage() == (language.empty() ? "en.lang" : language.substr(0, 63)),
               "the language set is current");

    char small[8];
    getLocalKey(name.c_str(), small, sizeof small);
    std::string full = name + "." + getSystemLanguage();
    fuzzExpect(full.compare(0, strlen(small), small) == 0 && strlen(small) == std::min<size_t>(full.size(), 7),
               "a localized name cut to its buffer is the name's start");

    cJSON *root = cJSON_Parse(rest.c_str() + newline + 1);
    if (root)
        walk(root, name, getSystemLanguage(), 0);
    cJSON_Delete(root);
    setSystemLanguage("en.lang");
    return 0;
}
