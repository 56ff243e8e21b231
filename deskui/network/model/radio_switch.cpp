/*
 * Asks for a radio change by creating an empty file and takes its disappearance as the answer.
 * requestRadioSwitch blocks the calling thread while it polls.
 */
#include "deskui/network/model/radio_switch.h"

#include "common/logger.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr int kLookEveryMs = 100;
} // namespace

int leaveRadioSwitchRequest(const char *path)
{
    mkdir("/tmp/system", 0755);
    // The file's existence is the whole message. Without O_EXCL, a request already lying there is
    // simply used again.
    int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        oprintf("could not leave the request %s: %d\n", path, errno);
        return -1;
    }
    close(fd);
    return 0;
}

int requestRadioSwitch(const char *path, int timeoutMs)
{
    if (leaveRadioSwitchRequest(path) != 0)
        return -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The file is looked for before the clock, so a removal during the last sleep still counts as
    // success.
    while (access(path, F_OK) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            unlink(path);
            oprintf("no service took the request %s within %d ms\n", path, timeoutMs);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kLookEveryMs));
    }
    return 0;
}

int requestWifiRadio(bool on, int timeoutMs)
{
    return requestRadioSwitch(on ? kWifiTurnOnRequest : kWifiTurnOffRequest, timeoutMs);
}
