#pragma once
#include <cjson/cJSON.h>
#include <cstddef>
#include <string>

// Member lookups by name that prefer a per-language variant: "label.ch.lang"
// wins over "label" while ch.lang is the current language. Both names compare
// without regard to ASCII case. deskui and keywatchd look up every member of
// the JSON files they read through these, never cJSON_GetObjectItem.
// The JSON document of a whole file (see loadContent), or null with a log line.
cJSON *readJsonFile(const char *path);
cJSON *jsonGetItem(const cJSON *object, const char *name);
bool jsonHasItem(const cJSON *object, const char *name);
cJSON *jsonDetachItem(cJSON *object, const char *name);
void jsonDeleteItem(cJSON *object, const char *name);

// The localized name of a member ("name.<language file>"), written into the
// caller's buffer (cut to fit) and returned.
const char *getLocalKey(const char *name, char *buffer, size_t size);

// The current language file name; "en.lang" while none is set.
std::string getSystemLanguage();
// Makes the file the current language and, for a known language, exports its
// locale as LANG to this process and every command it starts.
void setSystemLanguage(const char *languageFile);
