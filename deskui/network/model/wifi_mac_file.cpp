/*
 * Picks the hardware addresses out of ifconfig's output and keeps them in a file that is rewritten
 * only when its content differs.
 */
#include "deskui/network/model/wifi_mac_file.h"

#include "common/child_process.h"
#include "common/file_helpers.h"

#include <fstream>
#include <sstream>

namespace {
constexpr const char *kMacFile = "/tmp/wifimac";
constexpr size_t kIfconfigOutputMax = 65536;
constexpr int kIfconfigTimeoutMs = 5000;
} // namespace

std::string macLinesFromIfconfig(const char *text, size_t length)
{
    std::string out;
    if (!text)
        return out;
    std::istringstream lines(std::string(text, length));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("HWaddr") == std::string::npos)
            continue;
        std::istringstream words(line);
        std::string word;
        // In a line such as "wlan0 Link encap:Ethernet HWaddr" followed by the address, the
        // address is the fifth word, i == 4. A line with fewer words adds nothing.
        for (int i = 0; i < 5 && words >> word; ++i) {
            if (i == 4) {
                out += word;
                out += '\n';
            }
        }
    }
    return out;
}

void refreshWifiMacFile()
{
    std::string output;
    runCaptured({"ifconfig"}, kIfconfigTimeoutMs, kIfconfigOutputMax, &output);
    std::string lines = macLinesFromIfconfig(output.data(), output.size());
    // When the file does not exist yet the stream tests false, and the comparison is skipped in
    // favour of writing it.
    std::ifstream old(kMacFile, std::ios::binary);
    if (old) {
        std::stringstream current;
        current << old.rdbuf();
        if (current.str() == lines)
            return;
    }
    writeFileAtomic(kMacFile, lines.data(), lines.size(), false);
}
