/*
 * Turns the chosen app, emulator game or built-in core game into one shell line and passes it to
 * handlecmd_plain. Each launcher checks its input first, and only after a successful hand-off
 * marks the recent list as changed, adds the entry and returns kLaunchHandOff. The two game
 * launchers also read the netplay flag: a host address makes the line join that host, and without
 * one the flag makes it host the game and leaves an announcement.
 */
#include "deskui/library/model/launchers.h"
#include "deskui/library/model/button_layout.h"
#include "deskui/library/model/handoff_file.h"
#include "deskui/library/model/host_announcement.h"
#include "deskui/library/model/library_flags.h"
#include "deskui/library/model/recent_list.h"
#include "deskui/library/model/sdcard_layout.h"
#include "deskui/library/model/shell_word.h"

#include "common/logger.h"
#include "common/settings_store.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void (*gLaunchLoadingScreen)(const std::string &background, const std::string &themecolor,
                             const std::string &effectsh) = nullptr;

namespace {
// Size of the first swap area of /proc/swaps, 0 without one.
int firstSwapSize()
{
    FILE *fp = fopen("/proc/swaps", "re");
    if (!fp)
        return 0;
    char line[256];
    int size = 0;
    // The first line is the header.
    if (fgets(line, sizeof line, fp) && fgets(line, sizeof line, fp)) {
        char name[256];
        // Skipped fields do not count, so 2 means both name and size were read. A line "/swap file
        // 1024 0 -2" gives 1024; a partial match is put back to 0.
        if (sscanf(line, "%255s %*s %d %*d %*d", name, &size) == 2)
            oprintf("swap file %s\n", name);
        else
            size = 0;
    }
    fclose(fp);
    return size;
}

struct BuiltinCore {
    int kind;
    const char *home;
    const char *core;     // null: no core in the system image
    const char *hostName; // the emulator label of the host announcement
};

// Looked up by kind, not by position. A null core marks a kind that is known but cannot be started
// here, which builtinCoreExists reports as false.
const BuiltinCore kBuiltinCores[] = {
    {5, "/mnt/SDCARD/Roms/ARCADE/", "/usr/orvani/bin/fbalpha2012_libretro.so", "ARCADE"},
    {6, "/mnt/SDCARD/Roms/NEOGEO/", "/usr/orvani/bin/fbalpha2012_neogeo_libretro.so", "NEOGEO"},
    {7, "/mnt/SDCARD/Roms/FC/", "/usr/orvani/bin/fceumm_libretro.so", "FC"},
    {8, "/mnt/SDCARD/Roms/SFC/", nullptr, nullptr},
    {9, "/mnt/SDCARD/Roms/GB/", nullptr, nullptr},
    {10, "/mnt/SDCARD/Roms/MD/", nullptr, nullptr},
    {11, "/mnt/SDCARD/Roms/GBA/", nullptr, nullptr},
    {12, "/mnt/SDCARD/Roms/MS/", nullptr, nullptr},
    {13, "/mnt/SDCARD/Roms/PCE/", nullptr, nullptr},
    {14, "/mnt/SDCARD/Roms/PS", nullptr, nullptr},
    {15, "/mnt/SDCARD/Roms/OTHER", nullptr, nullptr},
};

const BuiltinCore *builtinCore(int kind)
{
    for (const BuiltinCore &core : kBuiltinCores)
        if (core.kind == kind)
            return &core;
    return nullptr;
}

bool hostModeSet()
{
    return GetKeyShm(&gShmInfo, SLOT_NETPLAY) != 0;
}

std::string orEmpty(const char *text)
{
    return text ? text : "";
}

std::string folderOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool regularFileExists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A plain copy under a temporary name, so that a failed copy never leaves
// a cut file that would pass for the BIOS from then on.
void copyFile(const std::string &from, const std::string &to)
{
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    std::string tmp = to + ".part";
    int out = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Without an output file the loop is skipped and the failure branch at the end still logs and
    // cleans up.
    bool ok = out >= 0;
    char buffer[65536];
    while (ok) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            ok = false;
            break;
        }
        // write may take fewer bytes than asked, so the rest is offered again from done; a result
        // of 0 or less ends the copy as failed.
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = write(out, buffer + done, n - done);
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
    }
    close(in);
    // Flushed before the rename, or a power cut may leave an empty file.
    if (ok)
        ok = fsync(out) == 0;
    // close can report a late write error, so its result also decides whether the rename happens.
    if (out >= 0 && close(out) != 0)
        ok = false;
    if (!ok || rename(tmp.c_str(), to.c_str()) != 0) {
        oprintf("copy %s to %s fail\n", from.c_str(), to.c_str());
        unlink(tmp.c_str());
    }
}

// Game name of a NEOGEO set: the file name up to its first ".zip".
bool neogeoGameName(const std::string &romPath, std::string *name)
{
    // Only the file name is searched, so a folder with ".zip" in its name does not count.
    // "/Roms/NEOGEO/mslug.zip" gives "mslug"; the match is case-sensitive, so "mslug.ZIP" is
    // refused.
    size_t slash = romPath.rfind('/');
    std::string file = slash == std::string::npos ? romPath : romPath.substr(slash + 1);
    size_t zip = file.find(".zip");
    if (zip == std::string::npos)
        return false;
    *name = file.substr(0, zip);
    return true;
}

// Builds the retroarch line for a built-in core. The kind must have a core, since the lookup is
// used unchecked; defemu_loadrom_internal makes sure of that. home goes in as it stands, so it
// must already be fit for the shell. A given host wins over hostMode: "-C" with the host joins,
// "-H" hosts, and neither plays alone.
std::string builtinLine(int kind, const std::string &home, const std::string &host, bool hostMode,
                        const std::string &romPath)
{
    const std::string rom = shellEscapedInQuotes(romPath);
    const char *core = builtinCore(kind)->core;
    if (host.empty()) {
        const std::string middle = hostMode ? "-H" : "";
        return "cd /usr/orvani/bin/;HOME=" + home + "  /usr/orvani/bin/retroarch " + middle + " -L " + core +
               " \"" + rom + "\"";
    }
    const std::string client = shellQuotedWord(host);
    // The client forms of NEOGEO and FC have one blank after HOME and one at
    // the end; the arcade form has neither.
    if (kind == 5)
        return "cd /usr/orvani/bin/;HOME=" + home + "  /usr/orvani/bin/retroarch -C " + client + " -L " + core +
               " \"" + rom + "\"";
    return "cd /usr/orvani/bin/;HOME=" + home + " /usr/orvani/bin/retroarch -C " + client + " -L " + core + " \"" +
           rom + "\" ";
}

} // namespace

int loadapp_internal(const AppItem *app, int kind)
{
    if (!app)
        return -1;
    size_t slash = app->launch.rfind('/');
    if (slash == std::string::npos)
        return -1;
    const std::string folder = app->launch.substr(0, slash);
    // The "./" makes the shell run the file from the folder just entered instead of searching
    // PATH. "/mnt/SDCARD/App/x/run.sh" becomes a cd to "/mnt/SDCARD/App/x" followed by "./run.sh".
    const std::string program = shellQuotedWord("./" + app->launch.substr(slash + 1));
    const std::string line = "cd " + shellQuotedWord(folder) + "; chmod a+x " + program + "; " + program + " ";
    oprintf("Load app %s\n", line.c_str());
    if (handlecmd_plain(line) != 0)
        return -1;
    gRecentListChanged = true;
    add2RecentList(app->label.c_str(), app->launch.c_str(), nullptr, nullptr, kind, true);
    return kLaunchHandOff;
}

bool builtinCoreExists(int kind)
{
    const BuiltinCore *core = builtinCore(kind);
    return core && core->core;
}

int emu_loadrom_internal(const char *label, const EmuItem *emu, const char *romPath, const char *imgPath, int kind,
                         const char *hostAddress, int launchIndex)
{
    if (!emu || !romPath)
        return -1;
    // Read once, so that the command line and the announcement further down agree on the mode.
    const bool hostMode = hostModeSet();
    const std::string host = orEmpty(hostAddress);
    std::string launcher = emu->launch;
    // With two entries, indexes 0 and 1 pick a script; -1 or 2 leaves the emulator's own launch in
    // place.
    if (launchIndex >= 0 && launchIndex < static_cast<int>(emu->launchlist.size()))
        launcher = emu->launchlist[launchIndex].launch;
    if (launcher.empty()) {
        // Only a launchlist names this emulator's scripts and none was chosen.
        oprintf("emulator %s has no launch script, not launched\n", emu->label.c_str());
        return -1;
    }
    const std::string script = "\"" + shellEscapedInQuotes(launcher) + "\"";
    const std::string rom = "\"" + shellEscapedInQuotes(romPath) + "\"";
    std::string line;
    // The assignment stands directly before the script, so NET_PARAM is set in the environment of
    // that one command only. Joining comes first, so a host address overrides host mode.
    if (!host.empty())
        line = "chmod a+x " + script + "; NET_PARAM=\"-C " + shellEscapedInQuotes(host) + "\" " + script + " " + rom;
    else
        line = "chmod a+x " + script + "; " + (hostMode ? "NET_PARAM=-H" : "") + " " + script + " " + rom;
    oprintf("Load rom %s\n", line.c_str());
    if (handlecmd_plain(line) != 0)
        return -1;
    setupButtonLayout();
    gRecentListChanged = true;
    // A game started from a search (46, 34) is still a game of this
    // emulator: the Recent tab lists it only under the catalogue kind.
    const int recentKind = kind == 46 || kind == 34 ? kKindEmuGame : kind;
    // The entry keeps the emulator's own launch even when a launchlist script was run.
    add2RecentList(orEmpty(label).c_str(), emu->launch.c_str(), romPath, orEmpty(imgPath).c_str(), recentKind, true);
    // Only a hosting handheld announces itself, not one that joins. An empty image path is passed
    // as null so that the thumbnail is used. The result is ignored because the launch is already
    // handed over.
    if (hostMode && host.empty())
        createHostFile(label, romPath, imgPath && *imgPath ? imgPath : nullptr, kind, emu->label.c_str());
    return kLaunchHandOff;
}

int defemu_loadrom_internal(const char *label, const char *romPath, const char *imgPath, int kind,
                            const char *hostAddress, const std::string &background, const std::string &themecolor,
                            const std::string &effectsh)
{
    const BuiltinCore *core = builtinCore(kind);
    if (!romPath || !core || !core->core) {
        oprintf("no built-in core for kind %d, not launched\n", kind);
        return -1;
    }
    const bool otherPlatform = sdcardOfOtherPlatform();
    // On another platform's card the game's own folder becomes HOME, quoted because it comes from
    // a file path; the table's homes are plain words and go in unquoted.
    const std::string home = otherPlatform ? shellQuotedWord(folderOf(romPath)) : core->home;
    const bool hostMode = hostModeSet();
    const std::string host = orEmpty(hostAddress);

    if (kind == 6) {
        if (otherPlatform) {
            const std::string bios = folderOf(romPath) + "/neogeo.zip";
            // A BIOS already beside the game is never overwritten. A failed copy is only logged
            // and the launch goes on.
            if (!regularFileExists(bios) && regularFileExists("/mnt/P2EXT/system/neogeo.zip"))
                copyFile("/mnt/P2EXT/system/neogeo.zip", bios);
        }
        std::string name;
        // Checked before the loading screen and the hand-off, so a refused name leaves both
        // untouched.
        if (!neogeoGameName(romPath, &name)) {
            oprintf("unspoort name %s\n", romPath);
            return -1;
        }
    }

    // The arcade kind draws the loading screen only when a swap area is in use; the other kinds
    // draw it regardless of swap.
    if (kind != 5 || firstSwapSize() > 0)
        if (gLaunchLoadingScreen)
            gLaunchLoadingScreen(background, themecolor, effectsh);

    const std::string line = builtinLine(kind, home, host, hostMode, romPath);
    oprintf(kind == 7 ? "Load nes rom %s\n" : "Load arcade rom %s\n", line.c_str());
    if (handlecmd_plain(line) != 0)
        return -1;
    if (hostMode && host.empty())
        createHostFile(label, romPath, nullptr, kind, core->hostName);
    setupButtonLayout();
    gRecentListChanged = true;
    // The launch command is stored empty because a built-in core has no script; the kind tells
    // which core the game belongs to.
    add2RecentList(orEmpty(label).c_str(), "", romPath, orEmpty(imgPath).c_str(), kind, true);
    return kLaunchHandOff;
}
