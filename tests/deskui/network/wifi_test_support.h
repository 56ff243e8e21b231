#pragma once
// The stand-in Wi-Fi world of the sandbox from C++ tests: scripting it,
// reading what the tools were asked, waiting for the daemons it leaves.
#include <functional>
#include <string>
#include <vector>

namespace wifi_test {

// Runs Python with `w` bound to the world (tools/sandbox/wifi_world.py);
// fresh starts an empty one. Fails the test when the code fails.
void world(const std::string &code, bool fresh = false);
// The world's state as JSON text.
std::string worldState();

// The commands wpa_cli was run with, without the four interface arguments
// (which every call is checked to have).
std::vector<std::vector<std::string>> wpaCommands();
// Every recorded call of these programs, in order, program first.
std::vector<std::vector<std::string>> callsOf(const std::vector<std::string> &programs);

// The contents each run of hostapd or udhcpd found in its configuration file,
// with the file's mode.
struct SeenConfig {
    std::string path;
    std::string content;
    std::string mode;
};
std::vector<SeenConfig> seenConfigs(const std::string &program);

bool processRuns(const char *name);
// Polls condition every 10 ms for up to timeoutMs; its last value.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000);
// Ends every daemon the world left (and waits until they are gone).
void endDaemons();
// Starts wpa_supplicant as the mode switch would, so wpa_cli answers.
void startSupplicant();

// The Wi-Fi events posted through the model's sink since the last clear.
void installEventRecorder();
std::vector<int> events();
void clearEvents();

} // namespace wifi_test
