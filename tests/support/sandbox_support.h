#pragma once
// Helpers for tests that run inside the sandbox: small file access and what
// the recording stand-ins (tools/sandbox/fakebin) and the platform layer's
// host forms left behind.
#include <string>
#include <vector>

namespace sandbox {

// True inside tools/sandbox/run; test programs refuse to run elsewhere.
bool inside();

std::string readFile(const std::string &path);
bool fileExists(const std::string &path);
// Writes the file, creating its folders.
void writeFile(const std::string &path, const std::string &content);
void removeFile(const std::string &path);

// Every recorded call of the stand-in program (all programs when empty),
// oldest first: the argument vector without the program name.
std::vector<std::vector<std::string>> fakeCalls(const std::string &program = "");
// Makes the stand-in print this text whenever it runs.
void setFakeOutput(const std::string &program, const std::string &text);
void clearFakeCalls();

// Installs a recording stand-in at an absolute path (an outside script the
// system runs by path, such as one under /usr/orvani); its calls are recorded
// under the file's base name.
void installFakeAt(const std::string &path);

// Lines of the host display driver's request log.
std::vector<std::string> dispRequests();
// The values of a host mixer control, one per channel.
std::vector<int> mixerValues(int card, int control);

} // namespace sandbox
