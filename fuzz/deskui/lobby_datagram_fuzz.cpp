// A netplay host's datagram as the lobby reads it, and the picture header a
// host's download is checked by. Whatever comes in, what is kept is safe to
// put into a launch line and a download path.
#include "fuzz_check.h"

#include "deskui/network/model/lobby_announcement.h"
#include "deskui/network/model/lobby_icon_fetch.h"

#include <arpa/inet.h>

#include <cstdint>
#include <string>

namespace {
// Checked apart from the parser's own rule: no leading "/", no "." or ".."
// component, nothing that ends the text early.
bool staysBelow(const std::string &path)
{
    if (path.empty() || path[0] == '/' || path.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (true) {
        size_t end = path.find('/', start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == ".." || part == ".")
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    LobbyAnnouncement a;
    if (parseLobbyAnnouncement(text, size, &a) == LOBBY_OK) {
        in_addr address;
        fuzzExpect(inet_pton(AF_INET, a.hostIp.c_str(), &address) == 1, "the host is an IPv4 address");
        fuzzExpect(a.iconPath.compare(0, 5, "Imgs/") == 0, "the picture lies under Imgs/");
        fuzzExpect(staysBelow(a.iconPath) && staysBelow(a.romPath), "the paths stay below the card");
        fuzzExpect(!a.label.empty() && !a.gameLabel.empty(), "labels are there");
        fuzzExpect(a.gameType == 23 || (a.gameType >= 5 && a.gameType <= 14), "a game type");
        const std::string url = lobbyFileUrl(a.hostIp, a.iconPath);
        fuzzExpect(url.find_first_of(" \"'\\$`;\n") == std::string::npos, "the address is one plain word");
    }
    int w = 0, h = 0;
    if (pictureHeaderSize(data, size, &w, &h))
        fuzzExpect(w >= 0 && h >= 0, "a picture's size is not negative");
    return 0;
}
