#include "deskui/network/model/wifi_conf_leftovers.h"

#include "common/file_helpers.h"
#include "deskui/network/model/wifi_modes.h"

#include <cctype>
#include <cstring>

namespace {
// "<path>.XXXXXX" as mkstemp fills it in. Six letters of one case ("backup")
// are a name someone gave, not mkstemp's: it mixes the cases or has a digit.
bool isFormerTemporaryOf(const char *path, const char *name)
{
    const size_t pathLength = strlen(path);
    if (strlen(name) != pathLength + 7 || strncmp(name, path, pathLength) != 0 || name[pathLength] != '.')
        return false;
    bool digit = false, upper = false, lower = false;
    for (const char *c = name + pathLength + 1; *c; ++c) {
        const unsigned char ch = static_cast<unsigned char>(*c);
        if (!isalnum(ch))
            return false;
        digit |= isdigit(ch) != 0;
        upper |= isupper(ch) != 0;
        lower |= islower(ch) != 0;
    }
    return digit || (upper && lower);
}
} // namespace

int removeLeftoverWifiSaves()
{
    return removeLeftoverTemporaries(kWpaSupplicantConf) + removeLeftoverTemporaries(kHostapdConf) +
           removeLeftoverFilesOf(kHostapdConf, isFormerTemporaryOf);
}
