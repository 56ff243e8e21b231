/*
 * Puts the whole-device actions behind a confirm dialog. Each dowork only pushes that dialog
 * through askThenRun and returns, and the work function runs once OK starts the progress action.
 * The factory reset first stops further settings saves, then reuses the refresh work, removes the
 * user's files, restores the network configuration and reboots. File steps that fail are logged
 * and do not stop the rest.
 */
#include "deskui/settings/system_actions.h"

#include "common/child_process.h"
#include "common/file_helpers.h"
#include "common/logger.h"
#include "common/settings_store.h"
#include "deskui/library/model/library_flags.h"
#include "deskui/library/model/recent_list.h"
#include "deskui/library/model/rom_cache_files.h"
#include "deskui/shell/actions.h"
#include "deskui/shell/dialog_window.h"
#include "deskui/shell/string_utils.h"
#include "deskui/shell/window.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
enum Label {
    kStrFlashMode = 29,
    kStrRefresh = 53,
    kStrRefreshRoms = 54,
    kStrResumeDefault = 67,
    kStrResumeMessage = 68,
    kStrRefreshMessage = 69,
    kStrReset = 70,
    kStrPowerOff = 86,
    kStrRebootFlash = 146,
};

constexpr unsigned kPowerOffWaitSeconds = 60;
const char kHostapdConf[] = "/etc/wifi/hostapd.conf";
const char kPassphraseLetters[] = "abcdefghijkmnpqrstuvwxyz23456789";
constexpr size_t kPassphraseLength = 12;

// A file that is not there is no error: the work goes on either way.
void removeFile(const char *path)
{
    if (unlink(path) != 0 && errno != ENOENT)
        oprintf("remove %s fail: %s\n", path, strerror(errno));
}

void removeMatching(const char *folder, const char *suffix)
{
    DIR *dir = opendir(folder);
    // A folder that cannot be opened has nothing to remove.
    if (!dir)
        return;
    size_t suffixLength = strlen(suffix);
    while (dirent *entry = readdir(dir)) {
        size_t length = strlen(entry->d_name);
        // The name must be longer than the suffix, so "a.cfg" matches but a file called just
        // ".cfg" stays.
        if (length > suffixLength && strcmp(entry->d_name + length - suffixLength, suffix) == 0)
            removeFile((std::string(folder) + "/" + entry->d_name).c_str());
    }
    closedir(dir);
}

// Replaces to with from whole; a reader sees the old or the new file.
void copyOver(const char *from, const char *to)
{
    // The "e" closes the file in programs started meanwhile, so they do not inherit it.
    FILE *in = fopen(from, "re");
    if (!in) {
        oprintf("open %s fail\n", from);
        return;
    }
    std::string data;
    char buffer[4096];
    size_t got;
    // The whole source is held in memory so that the target can be replaced in a single step.
    while ((got = fread(buffer, 1, sizeof buffer, in)) > 0)
        data.append(buffer, got);
    fclose(in);
    if (writeFileAtomic(to, data.data(), data.size(), false) != 0)
        oprintf("copy %s to %s fail\n", from, to);
}

void setHotspotLine(const char *name, const std::string &text)
{
    std::string file = kHostapdConf;
    std::string key = name;
    std::string value = text;
    if (replaceline(file, key, value) != 0)
        oprintf("set %s in %s fail\n", name, kHostapdConf);
}

// The confirm dialog of a whole-device action, pushed at once over the
// page: its OK starts the work under a progress dialog.
int askThenRun(int title, int message, int progressTitle, int (*work)(void *))
{
    // The work is wrapped twice: GeneralAction makes the plain function an action, and
    // PopupProgressAction runs that under the progress dialog. Nothing starts until the dialog is
    // answered.
    auto *progress = new PopupProgressAction(progressTitle, new GeneralAction(work, nullptr), true);
    auto *dialog = new DialogWindow(title, message, false, progress, nullptr);
    dialog->init();
    // With no window list nothing would take over the dialog, so it is deleted here.
    if (!gWinList) {
        delete dialog;
        return 0;
    }
    gWinList->push_back(dialog);
    return 0;
}
} // namespace

int poweroff(void *)
{
    runProgram({"poweroff"});
    // The device goes down meanwhile; the progress dialog stays up.
    sleep(kPowerOffWaitSeconds);
    return 0;
}

int rebootefex(void *)
{
    runProgram({"reboot", "efex"});
    return 60;
}

int removeDBAndKeymap(void *)
{
    removeAllDBFiles();
    removeMatching("/mnt/SDCARD/Roms/ARCADE//.mame4all/configs", ".cfg");
    removeFile("/mnt/SDCARD/Roms/FC//.fceux/fceux.cfg");
    removeMatching("/mnt/SDCARD/Roms/FC//.fceux/cfg", ".cfg");
    // Writes the deletions through to storage, so that they survive a power cut.
    sync();
    removeFile("/mnt/romwinidx.json");
    return 60;
}

int removeuserdata(void *)
{
    // From here on no save may write the old settings back.
    stopSystemStateSaves();
    // Called directly, as this function already runs on the progress dialog's thread; the argument
    // is unused.
    removeDBAndKeymap(nullptr);
    removeFile("/mnt/SDCARD/Roms/favourite2.json");
    // Marks the favourites as changed now that their file is gone; the recent list gets the same
    // mark below.
    gFavoriteChanged = true;
    removeFile(SYSTEM_SETTINGS_FILE);
    removeFile("/mnt/UDISK/.inited.lang");
    removeFile("/mnt/UDISK/player.json");
    removeFile("/mnt/UDISK/moonlight.json");
    clearRecentList();
    gRecentListChanged = true;
    copyOver("/etc/wifi/wpa_supplicant_original.conf", "/etc/wifi/wpa_supplicant.conf");
    setHotspotLine("ssid", "ORVANI-AP");
    std::string passphrase = newHotspotPassphrase();
    // A shorter result means the random source failed. The passphrase line then stays as it was
    // and the reset goes on.
    if (passphrase.size() == kPassphraseLength)
        setHotspotLine("wpa_passphrase", passphrase);
    else
        oprintf("no random bytes for a new hotspot passphrase\n");
    // The passphrase is a secret: only its owner reads the file.
    chmod(kHostapdConf, 0600);
    // The removals and new configuration must reach storage before the reboot.
    sync();
    runProgram({"reboot"});
    return 60;
}

std::string newHotspotPassphrase()
{
    unsigned char bytes[kPassphraseLength];
    size_t filled = 0;
    while (filled < sizeof bytes) {
        ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        // getrandom may be interrupted by a signal or deliver fewer bytes than asked, so the loop
        // continues where it stopped. Another error ends it, and the caller sees a string that is
        // too short.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += static_cast<size_t>(got);
    }
    std::string out;
    // The minus one leaves out the string's closing zero, which gives 32 characters. As 256 is a
    // multiple of 32, each character is equally likely; byte 37 gives index 5, an "f".
    for (size_t i = 0; i < filled; ++i)
        out += kPassphraseLetters[bytes[i] % (sizeof kPassphraseLetters - 1)];
    return out;
}

int PowerOffAction::dowork(void *)
{
    // The arguments are the dialog's title, its message and the progress title; here one text
    // serves for all three.
    return askThenRun(kStrPowerOff, kStrPowerOff, kStrPowerOff, poweroff);
}

int RebootEfexAction::dowork(void *)
{
    return askThenRun(kStrFlashMode, kStrRebootFlash, kStrFlashMode, rebootefex);
}

int FactoryResetAction::dowork(void *)
{
    return askThenRun(kStrResumeDefault, kStrResumeMessage, kStrReset, removeuserdata);
}

int RefreshRomsAction::dowork(void *)
{
    return askThenRun(kStrRefreshRoms, kStrRefreshMessage, kStrRefresh, removeDBAndKeymap);
}

Action *newRefreshRomsWork()
{
    // Unlike RefreshRomsAction this asks nothing first: running it goes straight to the progress
    // dialog.
    return new PopupProgressAction(kStrRefresh, new GeneralAction(removeDBAndKeymap, nullptr), true);
}
