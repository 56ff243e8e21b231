#include "deskui/library/file_action.h"
#include "deskui/library/dir_browser.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/file_types.h"
#include "deskui/library/model/item_lookup.h"
#include "deskui/library/model/launchers.h"

#include "deskui/shell/command_codes.h"
#include "deskui/shell/dialog_window.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/notify_window.h"
#include "deskui/shell/text_menu_item.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/window.h"

#include "common/file_helpers.h"
#include "common/logger.h"
#include "common/settings_store.h"

#include <SDL2/SDL.h>
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace {
constexpr const char *kZoneFolder = "/usr/share/zoneinfo";
constexpr long long kMiB = 1024 * 1024;

// The confirm action of the upgrade dialog.
class TryUpgradeAction : public Action {
public:
    explicit TryUpgradeAction(std::string path) : mPath(std::move(path)) {}
    int dowork(void *) override { return tryupgrade(mPath.c_str()); }

private:
    std::string mPath;
};

void pushDirect(OrvanisWindow *window)
{
    if (!gWinList) {
        delete window;
        return;
    }
    window->init();
    gWinList->push_back(window);
}

// The folder travels with the event as its own copy: the listing that holds
// this entry may be dropped from the cache before the event is handled. The
// handler of code 26 frees it.
int pushChangeFolder(const std::string &path)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_USEREVENT;
    event.user.code = CODE_CHANGE_FOLDER;
    event.user.data1 = strdup(path.c_str());
    if (SDL_PushEvent(&event) != 1) {
        free(event.user.data1);
        oprintf("Failed to push SDL event\n");
    }
    return 0;
}

int takeZone(const std::string &path)
{
    const std::string zone = zoneNameOfFile(path.c_str());
    if (zone.empty()) {
        oprintf("zone file %s refused\n", path.c_str());
        return CODE_BACK;
    }
    unlink("/tmp/localtime");
    if (symlink(zoneFileOf(zone).c_str(), "/tmp/localtime") != 0)
        oprintf("link /tmp/localtime to %s fail: %s\n", path.c_str(), strerror(errno));
    setTimeZone(zone.c_str());
    saveSystemState(&gShmInfo, gThemePath);
    return CODE_BACK;
}

int offerUpgrade(const std::string &path)
{
    const long long freeMiB = sdcardFreeMiB();
    if (freeMiB >= kUpgradeFreeMiBMin) {
        pushDirect(new DialogWindow(56, 57, false, new TryUpgradeAction(path), nullptr));
        return 0;
    }
    // The language text names the free space with one "%d"; it is filled in
    // by hand so that no other conversion in a language file is ever read.
    std::string message = getLangStr(58);
    const size_t at = message.find("%d");
    if (at != std::string::npos)
        message.replace(at, 2, std::to_string(freeMiB));
    pushDirect(new NotifyWindow(message.c_str(), getLangStr(46), nullptr));
    return 0;
}

const char *baseName(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The first emulator whose accepted extensions include one that the file's
// extension begins with.
EmuItem *emuByExtension(const char *name)
{
    const char *ext = strrchr(name, '.');
    if (!ext)
        return nullptr;
    for (const auto &emu : gEmuList) {
        for (const std::string &accepted : emu->extlist) {
            if (!accepted.empty() && strncasecmp(ext + 1, accepted.c_str(), accepted.size()) == 0)
                return emu.get();
        }
    }
    return nullptr;
}
} // namespace

long long usableFreeMiB(const struct statvfs &fs)
{
    const long long total = static_cast<long long>(fs.f_blocks) * static_cast<long long>(fs.f_frsize);
    oprintf("totalspace %lld\n", total);
    if (total < 256 * kMiB)
        return 0;
    return static_cast<long long>(fs.f_bfree) * static_cast<long long>(fs.f_bsize) / kMiB;
}

long long sdcardFreeMiB()
{
    struct statvfs fs;
    if (statvfs("/mnt/SDCARD", &fs) != 0) {
        oprintf("statvfs (%s) fail, error is %s", "/mnt/SDCARD", strerror(errno));
        return 0;
    }
    return usableFreeMiB(fs);
}

int tryupgrade(const char *path)
{
    if (writeFileAtomic("/tmp/.try_upgrade_file", path, strlen(path), false) != 0)
        oprintf("write /tmp/.try_upgrade_file fail\n");
    return CODE_LAUNCH;
}

std::string zoneNameOfFile(const char *path)
{
    // Only the zone folder itself: a path that merely contains its name (a
    // copy of the tree on the card) is no zone file.
    const size_t n = strlen(kZoneFolder);
    if (!path || strncmp(path, kZoneFolder, n) != 0 || path[n] != '/')
        return "";
    const char *zone = path + n + 1;
    // zoneFileOf resolves the real path and takes only a regular file inside
    // the zone folder.
    return zoneFileOf(zone).empty() ? "" : std::string(zone, strnlen(zone, 255));
}

std::string consoleImageFolder(int type)
{
    static const char *const kFolders[] = {
        "/mnt/SDCARD/Imgs/ARCADE/", "/mnt/SDCARD/Imgs/NEOGEO/", "/mnt/SDCARD/Imgs/FC/", "/mnt/SDCARD/Imgs/SFC/",
        "/mnt/SDCARD/Imgs/GB/",     "/mnt/SDCARD/Imgs/MD/",     "/mnt/SDCARD/Imgs/GBA/", "/mnt/SDCARD/Imgs/MS/",
        "/mnt/SDCARD/Imgs/PCE/",    "/mnt/SDCARD/Imgs/PS/",     "",
    };
    return type >= 5 && type <= 15 ? kFolders[type - 5] : "";
}

std::string browserImagePath(const std::string &imageFolder, const char *path)
{
    std::string name = baseName(path);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return imageFolder + "/" + "/" + name + ".png";
}

int launchBrowsedFile(const char *name, const char *path)
{
    const int type = getFileType(path);
    if (type >= 0) {
        int rc = defemu_loadrom_internal(name, path, browserImagePath(consoleImageFolder(type), path).c_str(), type,
                                         nullptr, "", "", "");
        if (rc >= 0)
            return rc;
    }
    // No built-in launch line: the emulator that owns the file's folder, else
    // the first that takes its extension.
    EmuItem *emu = findEmuOwningPath(path);
    if (!emu)
        emu = emuByExtension(path);
    if (!emu) {
        oprintf("no emulator for %s\n", path);
        return -1;
    }
    return emu_loadrom_internal(name, emu, path, browserImagePath(emu->imgpath, path).c_str(), kKindEmuGame, nullptr,
                                -1);
}

int FileAction::dowork(void *arg)
{
    auto *item = static_cast<TextMenuItem *>(arg);
    const std::string name = item ? item->mLabel : baseName(path.c_str());
    if (type == kFileEntryFolder)
        return pushChangeFolder(path);
    if (path.find(kZoneFolder) != std::string::npos)
        return takeZone(path);
    if (path.find('.') == std::string::npos) {
        oprintf("openfile_action no suffix %s\n", path.c_str());
        return -1;
    }
    if (strncasecmp(name.c_str(), "orvani_", 7) == 0)
        return offerUpgrade(path);
    return launchBrowsedFile(name.c_str(), path.c_str());
}
