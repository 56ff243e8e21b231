#include "deskui/network/model/wifi_conf_leftovers.h"

#include "common/file_helpers.h"
#include "common/logger.h"
#include "deskui/network/model/wifi_modes.h"

#include <cctype>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr size_t kOldRandomLength = 6; // mkstemp's XXXXXX

// "<name>.XXXXXX": the name, a point and six letters or digits.
bool oldTemporaryOf(const std::string &name, const char *entry)
{
    size_t length = strlen(entry);
    if (length != name.size() + 1 + kOldRandomLength || name.compare(0, name.size(), entry, name.size()) != 0 ||
        entry[name.size()] != '.')
        return false;
    for (const char *c = entry + name.size() + 1; *c; ++c)
        if (!isalnum(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

int removeOldTemporaries(const std::string &path)
{
    size_t slash = path.rfind('/');
    std::string folder = path.substr(0, slash), name = path.substr(slash + 1);
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (struct dirent *entry = readdir(dir)) {
        if (!oldTemporaryOf(name, entry->d_name))
            continue;
        std::string candidate = folder + "/" + entry->d_name;
        struct stat st;
        if (lstat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(candidate.c_str()) == 0) {
            oprintf("removed %s, left by an interrupted save\n", candidate.c_str());
            ++removed;
        }
    }
    closedir(dir);
    return removed;
}
} // namespace

int removeLeftoverWifiSaves()
{
    return removeLeftoverTemporaries(kWpaSupplicantConf) + removeLeftoverTemporaries(kHostapdConf) +
           removeOldTemporaries(kHostapdConf);
}
