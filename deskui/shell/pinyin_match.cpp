/*
 * Turns a case-blind letter match in the initials into a byte range of the label, by walking as
 * many code points as the match has bytes before it and in it.
 */
#include "deskui/shell/pinyin_match.h"

#include "deskui/shell/utf8_walk.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {
// The first place of needle in haystack, letter case ignored; -1 when none.
long findNoCase(const char *haystack, const char *needle)
{
    size_t n = strlen(needle);
    for (const char *p = haystack; *p; ++p) {
        if (strncasecmp(p, needle, n) == 0)
            return p - haystack;
    }
    return -1;
}
} // namespace

int PinyinStrstr(const char *label, const char *initials, const char *typed, const char **start, int *length)
{
    if (!label || !initials || !typed || !*typed)
        return -1;
    long k = findNoCase(initials, typed);
    if (k < 0)
        return -1;
    const char *p = label;
    for (long i = 0; i < k; ++i) {
        if (!*p)
            return -1;
        utf8Next(p);
    }
    if (!*p)
        return -1;
    const char *end = p;
    // One typed byte covers one code point, so two typed letters span six bytes when both
    // characters take three.
    for (size_t i = strlen(typed); i > 0 && *end; --i)
        utf8Next(end);
    *start = p;
    *length = static_cast<int>(end - p);
    return 0;
}
