/*
 * Looks up JSON members by name, trying the current language's variant before the plain name.
 * Testing, detaching and deleting all go through the same lookup as reading, so they act on the
 * member a read would give. The current language is shared text behind a lock and is handed out as
 * a copy; changing it redirects later lookups and, for a listed language, the LANG variable.
 */
#include "common/localized_json.h"

#include "common/environment.h"
#include "common/file_helpers.h"
#include "common/logger.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace {
constexpr size_t kLanguageMax = 64;
constexpr size_t kLocalKeyMax = 64;

std::mutex gLanguageMutex;
// Empty until a language is set. A file name longer than 63 characters is cut.
char sSystemLanguage[kLanguageMax];

struct LanguageLocale {
    const char *file;
    const char *environment;
};

const LanguageLocale kLanguageLocales[] = {
    {"en.lang", "LANG=en_US.UTF8"}, {"ch.lang", "LANG=zh_CN.UTF8"}, {"es.lang", "LANG=es_ES.UTF8"},
    {"pt.lang", "LANG=pt_BR.UTF8"}, {"jp.lang", "LANG=ja_JP.UTF8"}, {"ko.lang", "LANG=ko_KR.UTF8"},
};

// The first match in the object's own order wins. Array elements have no name and are passed over.
cJSON *findMember(const cJSON *object, const char *name)
{
    // Every reader looks up dozens of names in objects of dozens of members:
    // the first letter rules out most members without the whole comparison.
    const int first = tolower(static_cast<unsigned char>(name[0]));
    for (cJSON *item = object->child; item; item = item->next)
        if (item->string && tolower(static_cast<unsigned char>(item->string[0])) == first &&
            strcasecmp(item->string, name) == 0)
            return item;
    return nullptr;
}
} // namespace

std::string getSystemLanguage()
{
    std::lock_guard<std::mutex> lock(gLanguageMutex);
    return sSystemLanguage[0] ? sSystemLanguage : "en.lang";
}

void setSystemLanguage(const char *languageFile)
{
    if (!languageFile)
        return;
    {
        // Released before putEnvironment takes the environment's lock, so the two are not held
        // together.
        std::lock_guard<std::mutex> lock(gLanguageMutex);
        snprintf(sSystemLanguage, sizeof sSystemLanguage, "%s", languageFile);
    }
    for (const LanguageLocale &locale : kLanguageLocales) {
        // A language outside the table still steers the lookups, but LANG keeps its earlier value.
        if (strcasecmp(languageFile, locale.file) == 0) {
            // putenv keeps the pointer; the table's texts live for the process.
            putEnvironment(const_cast<char *>(locale.environment));
            break;
        }
    }
}

const char *getLocalKey(const char *name, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return buffer;
    snprintf(buffer, size, "%s.%s", name ? name : "", getSystemLanguage().c_str());
    return buffer;
}

cJSON *jsonGetItem(const cJSON *object, const char *name)
{
    if (!object || !name || !object->child)
        return nullptr;
    char localKey[kLocalKeyMax];
    // "label" under ch.lang becomes "label.ch.lang", 13 characters.
    int length = snprintf(localKey, sizeof localKey, "%s.%s", name, getSystemLanguage().c_str());
    // A localized name that does not fit is not looked for: a cut name could
    // match an unrelated member.
    if (length > 0 && static_cast<size_t>(length) < sizeof localKey) {
        if (cJSON *item = findMember(object, localKey))
            return item;
    }
    return findMember(object, name);
}

bool jsonHasItem(const cJSON *object, const char *name)
{
    return jsonGetItem(object, name) != nullptr;
}

cJSON *jsonDetachItem(cJSON *object, const char *name)
{
    // With "label" and "label.ch.lang" both present and ch.lang current, the first call takes the
    // variant and a second one the plain member.
    cJSON *item = jsonGetItem(object, name);
    return item ? cJSON_DetachItemViaPointer(object, item) : nullptr;
}

void jsonDeleteItem(cJSON *object, const char *name)
{
    cJSON_Delete(jsonDetachItem(object, name));
}

cJSON *readJsonFile(const char *path)
{
    FILE *fp = fopen(path, "r");
    if (!fp) {
        oprintf("open %s fail\n", path);
        return nullptr;
    }
    char *text = nullptr;
    int rc = loadContent(path, fp, &text);
    fclose(fp);
    cJSON *root = rc == 0 ? cJSON_Parse(text) : nullptr;
    // Freed after a failed read too, which may have stored a buffer; the parsed tree holds its own
    // copies of the texts.
    free(text);
    return root;
}
