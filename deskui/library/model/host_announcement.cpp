/*
 * Finds the handheld's wlan0 address by running ip and reading its output through a pipe, then
 * writes it with the game's details as one JSON object. createHostFile asks for the address first
 * and gives up without one, so no announcement is written that a joining handheld could not reach.
 * Game and icon paths are made relative to the card before they go in.
 */
#include "deskui/library/model/host_announcement.h"
#include "deskui/library/model/thumb_path.h"

#include "common/file_helpers.h"
#include "common/logger.h"

#include <cjson/cJSON.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Standard output of "ip addr show wlan0"; run without a shell, spawned
// rather than forked, since the menu has threads running.
FILE *openIpOutput(pid_t *pid)
{
    int fds[2];
    // Both ends are close-on-exec, so the child keeps only the copy that adddup2 puts on its
    // standard output; a duplicated descriptor does not inherit the flag.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    char *const argv[] = {const_cast<char *>("ip"), const_cast<char *>("addr"), const_cast<char *>("show"),
                          const_cast<char *>("wlan0"), nullptr};
    int rc = posix_spawnp(pid, "ip", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or fgets would never see end of file once ip exits.
    close(fds[1]);
    // posix_spawnp returns the error number itself, so strerror takes rc and not errno.
    if (rc != 0) {
        oprintf("run ip fail: %s\n", strerror(rc));
        close(fds[0]);
        return nullptr;
    }
    FILE *fp = fdopen(fds[0], "r");
    if (!fp) {
        close(fds[0]);
        // The child already runs here, so it is reaped before null is returned; the caller waits
        // only when it gets a stream.
        int status;
        waitpid(*pid, &status, 0);
    }
    return fp;
}

// The part after /mnt/SDCARD and its slash: where a joining handheld finds
// the same file under its own card.
std::string relativeToCard(const std::string &path)
{
    static const std::string kCard = "/mnt/SDCARD/";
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
        // The blank after "inet" keeps "inet6" lines out. The address is what stands before the
        // prefix length's "/"; with several inet lines the last one wins.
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
    // The text is a separate allocation that outlives the deleted object; it is null when printing
    // failed, which counts as a failed write.
    int rc = text ? writeFileAtomic(HOST_MSG_FILE, text, strlen(text), false) : -1;
    free(text);
    return rc;
}
