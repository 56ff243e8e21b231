#include "wifi_test_support.h"

#include "common/child_process.h"
#include "common/process_lookup.h"
#include "deskui/network/model/process_signals.h"
#include "deskui/network/model/wifi_events.h"
#include "sandbox_support.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cjson/cJSON.h>
#include <dirent.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <thread>

namespace wifi_test {
namespace {
// Guards sEvents, so that a code posted from another thread cannot race with a test that reads or
// clears the list.
std::mutex sEventLock;
std::vector<int> sEvents;

int recordEvent(int code)
{
    std::lock_guard<std::mutex> hold(sEventLock);
    sEvents.push_back(code);
    return 0;
}

std::string sandboxTools()
{
    // Without the variable the path is relative, so the tools are found only when the test runs
    // from the source root.
    const char *source = getenv("ORVANI_SOURCE_DIR");
    return std::string(source ? source : ".") + "/tools/sandbox";
}
} // namespace

// The code is pasted in at the top level of the script, so its first line must not be indented. A
// failed ASSERT leaves only this function; the calling test goes on unless it checks for the
// failure.
void world(const std::string &code, bool fresh)
{
    std::string script = "import sys\nsys.path.insert(0, '" + sandboxTools() +
                         "')\nimport wifi_world\nw = wifi_world.World(fresh=" + (fresh ? "True" : "False") + ")\n" +
                         code + "\n";
    ASSERT_EQ(runWaited({"python3", "-c", script}, 20000), 0) << code;
}

std::string worldState()
{
    return sandbox::readFile("/fakes/wifi/world.json");
}

std::vector<std::vector<std::string>> wpaCommands()
{
    std::vector<std::vector<std::string>> commands;
    for (std::vector<std::string> call : sandbox::fakeCalls("wpa_cli")) {
        // The minimum keeps a call with fewer than four arguments from being read past its end;
        // such a call fails the comparison and is left out. For {"-p", "/etc/wifi/sockets", "-i",
        // "wlan0", "status"} the entry is {"status"}.
        std::vector<std::string> head(call.begin(), call.begin() + std::min<size_t>(4, call.size()));
        EXPECT_EQ(head, (std::vector<std::string>{"-p", "/etc/wifi/sockets", "-i", "wlan0"}));
        if (call.size() >= 4)
            commands.emplace_back(call.begin() + 4, call.end());
    }
    return commands;
}

std::vector<std::vector<std::string>> callsOf(const std::vector<std::string> &programs)
{
    std::vector<std::vector<std::string>> calls;
    std::istringstream lines(sandbox::readFile("/fakes/calls.jsonl"));
    std::string line;
    // A line that does not parse as JSON is skipped without failing the test.
    while (std::getline(lines, line)) {
        cJSON *record = cJSON_Parse(line.c_str());
        if (!record)
            continue;
        const cJSON *prog = cJSON_GetObjectItemCaseSensitive(record, "prog");
        if (cJSON_IsString(prog) &&
            std::find(programs.begin(), programs.end(), std::string(prog->valuestring)) != programs.end()) {
            std::vector<std::string> call = {prog->valuestring};
            const cJSON *arg;
            cJSON_ArrayForEach(arg, cJSON_GetObjectItemCaseSensitive(record, "args"))
            {
                // An argument that is not a string is dropped, which moves the later ones forward.
                if (cJSON_IsString(arg))
                    call.push_back(arg->valuestring);
            }
            calls.push_back(call);
        }
        // The strings were copied into the call, so the record can be freed here.
        cJSON_Delete(record);
    }
    return calls;
}

std::vector<SeenConfig> seenConfigs(const std::string &program)
{
    std::vector<SeenConfig> seen;
    // No file means that no configuration was recorded, which is an empty answer and not an error.
    if (!sandbox::fileExists("/fakes/wifi/configs.jsonl"))
        return seen;
    std::istringstream lines(sandbox::readFile("/fakes/wifi/configs.jsonl"));
    std::string line;
    while (std::getline(lines, line)) {
        cJSON *entry = cJSON_Parse(line.c_str());
        if (!entry)
            continue;
        cJSON *prog = cJSON_GetObjectItem(entry, "prog");
        if (cJSON_IsString(prog) && program == prog->valuestring) {
            // A key that is absent or not a string leaves its field empty; the entry is still
            // returned.
            SeenConfig config;
            if (cJSON *path = cJSON_GetObjectItem(entry, "path"); cJSON_IsString(path))
                config.path = path->valuestring;
            if (cJSON *content = cJSON_GetObjectItem(entry, "content"); cJSON_IsString(content))
                config.content = content->valuestring;
            if (cJSON *mode = cJSON_GetObjectItem(entry, "mode"); cJSON_IsString(mode))
                config.mode = mode->valuestring;
            seen.push_back(config);
        }
        cJSON_Delete(entry);
    }
    return seen;
}

bool processRuns(const char *name)
{
    // Zero counts as found; only a negative result means that no such process exists.
    return check_process_exist(name, 0, 0) >= 0;
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    // The steady clock keeps the wait correct when the system time is changed meanwhile.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        if (condition())
            return true;
        // One last look after the deadline, in case the condition came true while the thread was
        // asleep. The condition is therefore tested at least once even with a timeout of 0.
        if (std::chrono::steady_clock::now() > deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

namespace {
// The daemons the world leaves, and the stand-ins still starting up (a
// Python process that has not yet left its named daemon behind).
int signalDaemonsAndStandIns()
{
    static const char *const kNames[] = {"wpa_supplicant", "udhcpc", "hostapd", "udhcpd"};
    int count = 0;
    for (const char *name : kNames)
        count += signalProcessesNamed(name, SIGKILL);
    DIR *proc = opendir("/proc");
    if (!proc)
        return count;
    while (struct dirent *entry = readdir(proc)) {
        // Only numeric entries of /proc are processes, and the test must not kill itself.
        if (!isdigit(static_cast<unsigned char>(entry->d_name[0])) || atoi(entry->d_name) == getpid())
            continue;
        std::string line = sandbox::readFile(std::string("/proc/") + entry->d_name + "/cmdline");
        for (const char *name : kNames) {
            // Arguments in cmdline end with a NUL, so including it matches the whole program name
            // and not the start of a longer one. A process that has already gone makes kill() fail
            // and is not counted.
            if (line.find(std::string("/fakebin/") + name + '\0') != std::string::npos &&
                kill(atoi(entry->d_name), SIGKILL) == 0)
                ++count;
        }
    }
    closedir(proc);
    return count;
}
} // namespace

void endDaemons()
{
    // Until a pass finds none: a stand-in caught while starting may leave
    // its daemon behind only after the pass that ended the others.
    EXPECT_TRUE(waitFor([] { return signalDaemonsAndStandIns() == 0; }, 20000));
    // A killed process does not vanish at once, so each name is waited for before the next test
    // may start its own daemon.
    for (const char *name : {"wpa_supplicant", "udhcpc", "hostapd", "udhcpd"})
        EXPECT_TRUE(waitFor([name] { return !processRuns(name); }, 20000)) << name;
    reapBackgroundChildren();
}

void startSupplicant()
{
    // With -B the tool goes to the background and the command returns, so the daemon is then
    // waited for by name.
    ASSERT_EQ(runWaited({"wpa_supplicant", "-B", "-D", "nl80211", "-iwlan0", "-c", "/etc/wifi/wpa_supplicant.conf",
                         "-O", "/etc/wifi/sockets"},
                        10000),
              0);
    ASSERT_TRUE(waitFor([] { return processRuns("wpa_supplicant"); }));
}

void installEventRecorder()
{
    // The sink is set before the list is cleared, so the recording starts empty.
    gWifiEventSink = recordEvent;
    clearEvents();
}

std::vector<int> events()
{
    std::lock_guard<std::mutex> hold(sEventLock);
    // Returns a copy made under the lock, which stays unchanged while further events arrive.
    return sEvents;
}

void clearEvents()
{
    std::lock_guard<std::mutex> hold(sEventLock);
    sEvents.clear();
}

} // namespace wifi_test
