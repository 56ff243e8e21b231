#pragma once
#include <map>
#include <string>
#include <vector>

constexpr int kLangStrCount = 213;
extern const char *const gDefaultStrs[kLangStrCount];

// One language: its file name ("en.lang"), display name and strings.
struct LanguageStrs {
    std::string name;
    std::string lang;
    std::string icon; // "skin/" + the file's "icon", or empty
    std::map<int, std::string> strings;
};

struct LanguageDesc {
    std::string name;
    std::string lang;
    std::string icon;
};

extern std::vector<LanguageStrs> sLangStrs;
extern std::vector<LanguageDesc> sLangDesc;

// Reads ../res/lang (writing en.lang and the short files when missing).
void initLang();
bool readLangFile(const char *path, LanguageStrs &out);
// The same over the file's text; path names the language and its messages.
bool readLangText(const char *path, const char *text, LanguageStrs &out);
bool genShortLangFile(std::string name);
// The string of an index in the current language; English where the
// language lacks it, "" below 0, "wrongbeef" above 212. Never null.
const char *getLangStr(int index);
std::vector<LanguageDesc> *getLangList();

// True when both texts, used as printf formats, take the same arguments.
bool sameFormatArguments(const char *a, const char *b);
