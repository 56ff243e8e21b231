/*
 * Loads the translations of the interface from JSON files and serves single strings by number.
 * initLang fills sLangStrs with English first and then the other files of the language folder,
 * merging files that declare the same language. A translated string is accepted only if its printf
 * arguments match the built-in one, and gaps are filled from gDefaultStrs. getLangStr then looks
 * up the entry whose file name equals the system language setting.
 */
#include "deskui/shell/lang.h"

#include "common/file_helpers.h"
#include "common/localized_json.h"
#include "common/logger.h"

#include <cjson/cJSON.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

std::vector<LanguageStrs> sLangStrs;
std::vector<LanguageDesc> sLangDesc;

namespace {
const char kLangDir[] = "../res/lang";
// The .short files hold the strings from this number upwards.
const int kShortFirst = 88;

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool writeJson(const std::string &path, cJSON *root)
{
    char *text = cJSON_Print(root);
    if (!text)
        return false;
    bool ok = writeFileAtomic(path.c_str(), text, strlen(text), false) == 0;
    free(text);
    return ok;
}

LanguageStrs builtInEnglish()
{
    LanguageStrs english;
    english.name = "en.lang";
    english.lang = "English";
    for (int i = 0; i < kLangStrCount; ++i)
        english.strings[i] = gDefaultStrs[i];
    return english;
}

void writeEnglishFile()
{
    cJSON *root = cJSON_CreateObject();
    cJSON_AddStringToObject(root, "lang", "English");
    char key[16];
    for (int i = 0; i < kLangStrCount; ++i) {
        snprintf(key, sizeof key, "%d", i);
        cJSON_AddStringToObject(root, key, gDefaultStrs[i]);
    }
    writeJson(std::string(kLangDir) + "/en.lang", root);
    cJSON_Delete(root);
}

// The arguments a format takes: each conversion as its length modifier and
// letter, '*' widths as an int. A width or precision of more than two digits
// makes the format unusable: "%999999999d" would make every draw that uses
// it format for seconds.
constexpr int kFormatWidthDigitsMax = 2;

// Flags and widths are dropped: "%-5d of %s" gives "d,s,", "%*d" gives "i,d,", and plain text
// gives an empty result.
std::string formatArguments(const char *format)
{
    std::string arguments;
    for (const char *p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        // strchr also finds the terminator of its set, so *p is tested first to stop at the end of
        // the format.
        while (*p && strchr("-+ #0'", *p))
            ++p;
        int digits = 0;
        for (; *p && (isdigit(static_cast<unsigned char>(*p)) || *p == '*' || *p == '.'); ++p) {
            // A dot or star restarts the count, so width and precision may have two digits each:
            // "%10.20f" passes, "%100d" gives "?".
            digits = isdigit(static_cast<unsigned char>(*p)) ? digits + 1 : 0;
            if (digits > kFormatWidthDigitsMax) {
                arguments += "?";
                return arguments;
            }
            if (*p == '*')
                arguments += "i,";
        }
        std::string conversion;
        while (*p && strchr("hlLqjzt", *p))
            conversion += *p++;
        // The format ended inside a conversion, as in "50%". The break keeps the loop from
        // stepping past the terminator.
        if (!*p) {
            arguments += "?";
            break;
        }
        conversion += *p;
        arguments += conversion + ",";
    }
    return arguments;
}
} // namespace

// Types and order must both agree: "%5d" matches "%d", but "%s %d" does not match "%d %s".
bool sameFormatArguments(const char *a, const char *b)
{
    return formatArguments(a) == formatArguments(b);
}

bool readLangFile(const char *path, LanguageStrs &out)
{
    out.strings.clear();
    out.icon.clear();
    FILE *fp = fopen(path, "r");
    if (!fp)
        return false;
    oprintf("lang file %s\n", path);
    char *text = nullptr;
    int rc = loadContent(path, fp, &text);
    fclose(fp);
    if (rc != 0) {
        oprintf("read %s content fail\n", path);
        // text starts as null, so freeing it is valid even if the load failed before allocating.
        free(text);
        return false;
    }
    bool ok = readLangText(path, text, out);
    free(text);
    return ok;
}

// The path is not opened here. It supplies the file name after its last slash, and a path without
// a slash is refused.
bool readLangText(const char *path, const char *text, LanguageStrs &out)
{
    out.strings.clear();
    out.icon.clear();
    const char *slash = strrchr(path, '/');
    if (!slash)
        return false;
    out.name = slash + 1;
    cJSON *root = cJSON_Parse(text);
    if (!root) {
        const char *error = cJSON_GetErrorPtr();
        oprintf("parse %s content fail:%s\n", path, error ? error : "");
        return false;
    }
    bool ok = false;
    const cJSON *lang = jsonGetItem(root, "lang");
    // The "lang" string is the one required entry. Once it is present, each index gets a
    // translated or built-in string, so a successful read has the full set.
    if (!cJSON_IsString(lang)) {
        oprintf("%s have no lang string\n", path);
    } else {
        ok = true;
        out.lang = lang->valuestring;
        const cJSON *icon = jsonGetItem(root, "icon");
        if (cJSON_IsString(icon))
            out.icon = std::string("skin/") + icon->valuestring;
        char key[16];
        for (int i = 0; i < kLangStrCount; ++i) {
            snprintf(key, sizeof key, "%d", i);
            const cJSON *item = jsonGetItem(root, key);
            // Callers pass the string to printf with the built-in string's
            // arguments; a translation that asks for others would read
            // garbage or crash, so it gives way to the built-in one.
            if (cJSON_IsString(item) && sameFormatArguments(item->valuestring, gDefaultStrs[i])) {
                out.strings[i] = item->valuestring;
            } else {
                if (cJSON_IsString(item))
                    oprintf("%s: string %d does not take the arguments of \"%s\"\n", path, i, gDefaultStrs[i]);
                out.strings[i] = gDefaultStrs[i];
            }
        }
    }
    cJSON_Delete(root);
    oprintf("read lang file %s ok=%d\n", path, ok ? 1 : 0);
    return ok;
}

// Writes the file only once: it returns false if the file already exists, and also if no loaded
// language carries this file name.
bool genShortLangFile(std::string name)
{
    int index = -1;
    for (size_t i = 0; i < sLangStrs.size(); ++i) {
        if (sLangStrs[i].name == name) {
            index = static_cast<int>(i);
            break;
        }
    }
    oprintf("genShortLangFile %s index %d, size %d\n", name.c_str(), index, static_cast<int>(sLangStrs.size()));
    if (index < 0 || !exists(kLangDir))
        return false;
    std::string path = std::string(kLangDir) + "/" + name + ".short";
    if (exists(path))
        return false;
    cJSON *root = cJSON_CreateObject();
    char key[16];
    for (int i = kShortFirst; i < kLangStrCount; ++i) {
        auto it = sLangStrs[index].strings.find(i);
        snprintf(key, sizeof key, "%d", i);
        cJSON_AddStringToObject(root, key, it != sLangStrs[index].strings.end() ? it->second.c_str() : gDefaultStrs[i]);
    }
    bool ok = writeJson(path, root);
    cJSON_Delete(root);
    return ok;
}

void initLang()
{
    sLangStrs.clear();
    if (!exists(kLangDir))
        mkdir(kLangDir, 0777);
    std::string englishPath = std::string(kLangDir) + "/en.lang";
    if (!exists(englishPath)) {
        writeEnglishFile();
        // The built-in strings are used directly, so English is available even if the file could
        // not be written.
        sLangStrs.push_back(builtInEnglish());
    } else {
        LanguageStrs english;
        if (readLangFile(englishPath.c_str(), english) && english.strings.size() >= kLangStrCount)
            sLangStrs.push_back(english);
        else
            sLangStrs.push_back(builtInEnglish());
    }
    // This must follow the push of English above, because the strings are taken from sLangStrs.
    genShortLangFile("en.lang");

    DIR *dir = opendir(kLangDir);
    if (!dir)
        return;
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        std::string path = std::string(kLangDir) + "/" + name;
        struct stat st;
        // Leaves out folders, including the "." and ".." entries.
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (name == "en.lang" || name.find(".short") != std::string::npos)
            continue;
        LanguageStrs language;
        if (!readLangFile(path.c_str(), language))
            continue;
        bool merged = false;
        if (!language.lang.empty()) {
            for (LanguageStrs &known : sLangStrs) {
                if (known.lang != language.lang)
                    continue;
                // insert does not overwrite, so where both files have a string the one loaded
                // first stays.
                for (auto &entryString : language.strings)
                    known.strings.insert(entryString);
                // The shorter file name represents the merged language: "fr.lang" replaces
                // "fr-extra.lang". getLangStr compares file names, so only the surviving name can
                // be selected.
                if (language.name.size() < known.name.size()) {
                    known.name = language.name;
                    known.lang = language.lang;
                }
                merged = true;
                break;
            }
        }
        if (!merged)
            sLangStrs.push_back(language);
        // If the merge kept the other file's name, this one is not found and no .short file is
        // made for it.
        genShortLangFile(name);
    }
    closedir(dir);
}

// The returned pointer can point into sLangStrs, so it must not be kept across another initLang. A
// negative index gives an empty string, and a language or string that is not found gives the
// built-in text.
const char *getLangStr(int index)
{
    if (index < 0)
        return "";
    if (index >= kLangStrCount)
        return "wrongbeef";
    std::string current = getSystemLanguage();
    for (const LanguageStrs &language : sLangStrs) {
        if (language.name != current)
            continue;
        auto it = language.strings.find(index);
        if (it != language.strings.end())
            return it->second.c_str();
        break;
    }
    return gDefaultStrs[index];
}

// The list is shared and rebuilt on each call, so references to its elements from an earlier call
// become invalid.
std::vector<LanguageDesc> *getLangList()
{
    sLangDesc.clear();
    for (const LanguageStrs &language : sLangStrs)
        sLangDesc.push_back({language.name, language.lang, language.icon});
    return &sLangDesc;
}
