// A netplay host's datagram as the lobby reads it, the row it makes, and the
// picture header a host's download is checked by. Whatever comes in, what is
// kept is safe to put into a launch line and a download path, its labels
// are text to draw, and a picture is fetched only into the pictures' folder.
#include "fuzz_check.h"

#include "common/text_repair.h"
#include "deskui/network/model/lobby_announcement.h"
#include "deskui/network/model/lobby_icon_fetch.h"

#include <arpa/inet.h>
#include <cjson/cJSON.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

bool plainText(const std::string &text)
{
    if (text.empty() || text.size() > 255 || !is_strict_utf8(text))
        return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

bool hasPictureExtension(const std::string &path)
{
    const std::string name = path.substr(path.rfind('/') + 1);
    for (const std::string extension : {".png", ".jpg", ".jpeg", ".bmp"}) {
        if (name.size() <= extension.size())
            continue;
        std::string tail = name.substr(name.size() - extension.size());
        for (char &c : tail)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        if (tail == extension)
            return true;
    }
    return false;
}

// The row the lobby makes of a kept announcement.
void checkRow(const LobbyAnnouncement &a)
{
    const std::string card = "/mnt/SDCARD/";
    const LobbyRowPlan plan = lobbyRowPlan(a);
    fuzzExpect(plan.localGame == card + a.romPath, "the game is the announced one on this card");
    fuzzExpect(plan.localIcon.empty() == plan.iconUrl.empty(), "a picture is fetched exactly when it has a place");
    fuzzExpect(plan.localIcon.empty() == a.iconPath.empty(), "only a picture the parser kept is fetched");
    if (plan.localIcon.empty())
        return;
    fuzzExpect(plan.localIcon.compare(0, card.size() + 5, card + "Imgs/") == 0 &&
                   staysBelow(plan.localIcon.substr(card.size())),
               "a fetched picture lands under the card's Imgs/");
    fuzzExpect(hasPictureExtension(plan.localIcon), "a fetched file is named as a picture");
    const std::string host = "http://" + a.hostIp + "/";
    fuzzExpect(plan.iconUrl.compare(0, host.size(), host) == 0, "the picture is asked of the announcing host");
    fuzzExpect(plan.iconUrl.find_first_of(" \"'\\$`;\n?#") == std::string::npos, "the address is one plain word");
}

// The same announcement read by cJSON alone: a label that was text comes
// through unchanged, and the host stays whatever picture it names.
void checkAgainstJson(const char *text, size_t size, const LobbyAnnouncement &a)
{
    size_t length = std::min(size, kLobbyDatagramMax);
    if (const void *nul = memchr(text, '\0', length))
        length = static_cast<size_t>(static_cast<const char *>(nul) - text);
    cJSON *root = cJSON_ParseWithLength(text, length);
    fuzzExpect(root != nullptr, "a kept announcement is JSON");
    const cJSON *label = cJSON_GetObjectItemCaseSensitive(root, "label");
    if (is_strict_utf8(label->valuestring))
        fuzzExpect(a.label == label->valuestring, "a label that is text is kept as it is");
    cJSON_ReplaceItemInObjectCaseSensitive(root, "iconpath", cJSON_CreateString("skin/ic-game-580.png"));
    char *printed = cJSON_PrintUnformatted(root);
    cJSON_Delete(root);
    if (printed && strlen(printed) <= kLobbyDatagramMax) {
        LobbyAnnouncement other;
        fuzzExpect(parseLobbyAnnouncement(printed, strlen(printed), &other) == LOBBY_OK && other.label == a.label &&
                       other.hostIp == a.hostIp && other.romPath == a.romPath && other.iconPath.empty(),
                   "a picture outside Imgs/ costs the host only its picture");
    }
    cJSON_free(printed);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    LobbyAnnouncement a;
    if (parseLobbyAnnouncement(text, size, &a) == LOBBY_OK) {
        in_addr address;
        fuzzExpect(inet_pton(AF_INET, a.hostIp.c_str(), &address) == 1, "the host is an IPv4 address");
        fuzzExpect(a.iconPath.empty() || a.iconPath.compare(0, 5, "Imgs/") == 0, "the picture lies under Imgs/");
        fuzzExpect((a.iconPath.empty() || staysBelow(a.iconPath)) && staysBelow(a.romPath),
                   "the paths stay below the card");
        fuzzExpect(plainText(a.label) && plainText(a.gameLabel), "labels are one line of UTF-8 text");
        fuzzExpect(a.gameType == 23 || (a.gameType >= 5 && a.gameType <= 14), "a game type");
        checkRow(a);
        checkAgainstJson(text, size, a);
    }
    int w = 0, h = 0;
    if (pictureHeaderSize(data, size, &w, &h))
        fuzzExpect(w >= 0 && h >= 0, "a picture's size is not negative");
    return 0;
}
