// Host form of the game-name library: names come from the table
// <state>/titledex.tsv, one "language<TAB>base name<TAB>display name" a line,
// read once. Without the table every lookup gives null, as the real library
// does for a game it does not know.
#include "platform/host_state.h"
#include "platform/titledex.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {
std::once_flag gLoadOnce;
std::unordered_map<std::string, std::string> *gNames;

std::string keyOf(const char *lang, const char *base)
{
    return std::string(lang) + '\t' + base;
}

void loadTable()
{
    gNames = new std::unordered_map<std::string, std::string>;
    FILE *fp = fopen(PLATFORM_HOST_STATE_DIR "/titledex.tsv", "re");
    if (!fp)
        return;
    char *line = nullptr;
    size_t cap = 0;
    ssize_t len;
    while ((len = getline(&line, &cap, fp)) > 0) {
        std::string text(line, len);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        size_t a = text.find('\t');
        size_t b = a == std::string::npos ? a : text.find('\t', a + 1);
        if (b == std::string::npos)
            continue;
        (*gNames)[text.substr(0, b)] = text.substr(b + 1);
    }
    free(line);
    fclose(fp);
}
} // namespace

const char *GetGameName(const char *languageFile, const char *baseName)
{
    if (!languageFile || !baseName)
        return nullptr;
    std::call_once(gLoadOnce, loadTable);
    auto it = gNames->find(keyOf(languageFile, baseName));
    return it == gNames->end() ? nullptr : it->second.c_str();
}
