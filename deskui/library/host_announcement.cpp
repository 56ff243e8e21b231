/*
 * Writes the JSON message that describes a hosted game to HOST_MSG_FILE. createHostFile() first
 * asks hostWlanAddress(), which reads the address from the output of a child process, and gives up
 * before touching the file when there is none. Paths on the card are shortened so that they hold
 * on another device.
 */
#include "deskui/library/host_announcement.h"
#include "deskui/library/thumb_path.h"

#include "common/file_helpers.h"
#include "common/logger.h"

#include <cjson/cJSON.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Standard output of "ip addr show wlan0"; run without a shell.
FILE *openIpOutput(pid_t *pid)
{
    int fds[2];
    // Both ends close on exec; the copy dup2() puts on standard output does not carry the flag and
    // stays open for "ip".
    if (pipe2(fds, O_CLOEXEC) != 0)
        return nullptr;
    *pid = fork();
    if (*pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return nullptr;
    }
    if (*pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        execlp("ip", "ip", "addr", "show", "wlan0", static_cast<char *>(nullptr));
        // Reached only if exec fails; _exit() skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // While the parent held this end open, its reads would not reach end of file.
    close(fds[1]);
    FILE *fp = fdopen(fds[0], "r");
    if (!fp)
        close(fds[0]);
    return fp;
}

// The part after /mnt/SDCARD and its slash: where a joining handheld finds
// the same file under its own card.
std::string relativeToCard(const std::string &path)
{
    static const std::string kCard = "/mnt/SDCARD/";
    // "/mnt/SDCARD/Roms/a.nes" becomes "Roms/a.nes"; a path elsewhere is returned whole.
    if (path.compare(0, kCard.size(), kCard) == 0)
        return path.substr(kCard.size());
    return path;
}

} // namespace

std::string hostWlanAddress()
{
    pid_t pid = -1;
    FILE *fp = openIpOutput(&pid);
    if (!fp)
        return "";
    std::string address;
    char line[128];
    while (fgets(line, sizeof line, fp)) {
        // The trailing space keeps "inet6" lines out.
        const char *inet = strstr(line, "inet ");
        if (!inet)
            continue;
        inet += 5;
        const char *slash = strchr(inet, '/');
        if (slash)
            address.assign(inet, slash);
    }
    fclose(fp);
    int status;
    // Collects the child so that it does not stay a zombie. Its status is not needed: a failed
    // "ip" leaves the address empty.
    waitpid(pid, &status, 0);
    return address;
}

int createHostFile(const char *label, const char *gamePath, const char *iconPath, int gameType,
                   const char *emuLabel)
{
    std::string ip = hostWlanAddress();
    if (ip.empty()) {
        oprintf("no wlan0 address, no host message\n");
        return -1;
    }
    std::string game = gamePath ? gamePath : "";
    // Only a null icon is derived from the game path; an empty one is kept.
    std::string icon = iconPath ? iconPath : makeThumbPath(game, "skin/ic-game-580.png");
    cJSON *object = cJSON_CreateObject();
    cJSON_AddStringToObject(object, "label", label ? label : "");
    cJSON_AddStringToObject(object, "iconpath", relativeToCard(icon).c_str());
    cJSON_AddStringToObject(object, "rompath", relativeToCard(game).c_str());
    cJSON_AddStringToObject(object, "hostip", ip.c_str());
    cJSON_AddNumberToObject(object, "gametype", gameType);
    cJSON_AddStringToObject(object, "gamelabel", emuLabel ? emuLabel : "");
    char *text = cJSON_PrintUnformatted(object);
    cJSON_Delete(object);
    // No text gives -1, and free() accepts the null.
    int rc = text ? writeFileAtomic(HOST_MSG_FILE, text, strlen(text), false) : -1;
    free(text);
    return rc;
}
