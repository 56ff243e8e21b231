/*
 * Turns the raw bytes of a datagram into a LobbyAnnouncement or a reason for refusing it, then
 * derives the card paths and picture URL of an accepted one. parseLobbyAnnouncement bounds and
 * parses the bytes, and fromObject checks the members and fills a local copy that reaches the
 * caller only when all of them pass. lobbyRowPlan and lobbyFileUrl come after that: they only join
 * strings and check nothing themselves, so they depend on the parser's checks.
 */
#include "deskui/network/model/lobby_announcement.h"

#include "common/text_repair.h"

#include <arpa/inet.h>
#include <cjson/cJSON.h>

#include <cstring>
#include <strings.h>

namespace {
// Labels are drawn in one row; longer ones come from nothing honest.
constexpr size_t kLobbyTextMax = 255;

bool hasControlCharacter(const std::string &text)
{
    // Unsigned on purpose: where plain char is signed, UTF-8 bytes from 0x80 up would be negative
    // and count as control characters.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

// A string member, or null when the member is missing or not a string.
const char *stringMember(const cJSON *object, const char *name)
{
    // The returned pointer belongs to the cJSON tree and dies with cJSON_Delete, so callers copy
    // it before then.
    const cJSON *item = cJSON_GetObjectItemCaseSensitive(object, name);
    return cJSON_IsString(item) ? item->valuestring : nullptr;
}

bool endsWithNoCase(const std::string &text, const char *tail)
{
    const size_t n = strlen(tail);
    // Strictly longer, so a bare ".png" with no name before it does not match.
    return text.size() > n && strcasecmp(text.c_str() + text.size() - n, tail) == 0;
}

bool validAddress(const char *text, std::string *canonical)
{
    in_addr address;
    // Only four dotted decimal parts pass; a host name or a short form such as "10.1" fails. What
    // is stored is the address printed back, never the sender's own text.
    if (inet_pton(AF_INET, text, &address) != 1)
        return false;
    char back[INET_ADDRSTRLEN];
    if (!inet_ntop(AF_INET, &address, back, sizeof back))
        return false;
    *canonical = back;
    return true;
}

LobbyParseResult fromObject(const cJSON *root, LobbyAnnouncement *out)
{
    if (!cJSON_IsObject(root))
        return LOBBY_NOT_JSON;
    const char *label = stringMember(root, "label");
    const char *icon = stringMember(root, "iconpath");
    const char *rom = stringMember(root, "rompath");
    const char *host = stringMember(root, "hostip");
    const char *gameLabel = stringMember(root, "gamelabel");
    if (!label || !icon || !rom || !host || !gameLabel || !*gameLabel || !*label)
        return LOBBY_MISSING_MEMBER;
    const cJSON *type = cJSON_GetObjectItemCaseSensitive(root, "gametype");
    int gameType = -1;
    // The range test comes before the cast, since converting a double that int cannot hold is
    // undefined. 7.5 casts to 7, differs from the original and leaves gameType at -1, which the
    // next check refuses like a missing member.
    if (cJSON_IsNumber(type) && type->valuedouble >= 0 && type->valuedouble <= 1000 &&
        type->valuedouble == static_cast<double>(static_cast<int>(type->valuedouble)))
        gameType = static_cast<int>(type->valuedouble);
    if (gameType != kLobbyTypeEmuGame && (gameType < kLobbyTypeConsoleFirst || gameType > kLobbyTypeConsoleLast))
        return LOBBY_BAD_TYPE;

    LobbyAnnouncement parsed;
    if (!validAddress(host, &parsed.hostIp))
        return LOBBY_BAD_ADDRESS;
    parsed.label = label;
    parsed.gameLabel = gameLabel;
    // Repair comes before the length check, so the limit applies to the UTF-8 bytes: 100 Chinese
    // characters are 200 bytes in GBK but 300 in UTF-8, and are refused.
    if (!repairLobbyText(&parsed.label) || !repairLobbyText(&parsed.gameLabel))
        return LOBBY_BAD_TEXT;
    if (parsed.label.size() > kLobbyTextMax || parsed.gameLabel.size() > kLobbyTextMax ||
        hasControlCharacter(parsed.label) || hasControlCharacter(parsed.gameLabel))
        return LOBBY_BAD_TEXT;
    // A path that could lead off the card is a hostile host's; a picture
    // merely outside our pictures' folder is only not fetched.
    parsed.iconPath = icon;
    // An empty iconpath ends here too, as the member check above tests only the two labels for
    // emptiness.
    if (!isSafeLobbyPath(parsed.iconPath))
        return LOBBY_BAD_ICON_PATH;
    if (!isSafeIconPath(parsed.iconPath))
        parsed.iconPath.clear();
    parsed.romPath = rom;
    if (!isSafeLobbyPath(parsed.romPath))
        return LOBBY_BAD_ROM_PATH;
    parsed.gameType = gameType;
    *out = std::move(parsed);
    return LOBBY_OK;
}
} // namespace

bool isSafeLobbyPath(const std::string &path)
{
    if (path.empty() || path.size() > kLobbyTextMax || path[0] == '/' || hasControlCharacter(path) ||
        path.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    // The bound includes path.size() so that a trailing slash is caught: for "a/" the second round
    // starts at 2, finds an empty part and refuses it. "a/b" sets start to 4 and ends the loop.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool repairLobbyText(std::string *text)
{
    // UTF-8 is tried first because its bytes can often be read as GBK as well, which would garble
    // a good label. On failure the text is left as it was.
    if (is_strict_utf8(*text))
        return true;
    std::string repaired;
    if (gbk_to_utf8(*text, &repaired) != 0 || !is_strict_utf8(repaired))
        return false;
    *text = std::move(repaired);
    return true;
}

bool isSafeIconPath(const std::string &path)
{
    if (!isSafeLobbyPath(path) || path.compare(0, 5, "Imgs/") != 0)
        return false;
    // Only the last component counts, so "Imgs/a.png/b" is refused. The prefix test guarantees
    // that rfind finds a slash.
    for (const char *extension : {".png", ".jpg", ".jpeg", ".bmp"})
        if (endsWithNoCase(path.substr(path.rfind('/') + 1), extension))
            return true;
    return false;
}

LobbyParseResult parseLobbyAnnouncement(const char *bytes, size_t length, LobbyAnnouncement *out)
{
    if (!bytes || !out)
        return LOBBY_NOT_JSON;
    if (length > kLobbyDatagramMax)
        length = kLobbyDatagramMax;
    // The datagram is text: a NUL ends it, as it ends the host's file.
    const void *nul = memchr(bytes, '\0', length);
    if (nul)
        length = static_cast<size_t>(static_cast<const char *>(nul) - bytes);
    const char *end = nullptr;
    // The final false lets cJSON stop after the first value instead of failing on what follows;
    // end then points just past that value for the loop below.
    cJSON *root = cJSON_ParseWithLengthOpts(bytes, length, &end, false);
    if (!root)
        return LOBBY_NOT_JSON;
    // One datagram is one announcement: anything after it but blanks makes
    // it something else.
    for (const char *p = end; p && p < bytes + length; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
            cJSON_Delete(root);
            return LOBBY_NOT_JSON;
        }
    }
    // The strings are copied out of the tree, so it can be deleted whatever the result.
    LobbyParseResult result = fromObject(root, out);
    cJSON_Delete(root);
    return result;
}

const char *lobbyParseResultName(LobbyParseResult result)
{
    switch (result) {
    case LOBBY_OK: return "ok";
    case LOBBY_NOT_JSON: return "not a JSON object";
    case LOBBY_MISSING_MEMBER: return "a member missing or empty";
    case LOBBY_BAD_ADDRESS: return "hostip not an IPv4 address";
    case LOBBY_BAD_ICON_PATH: return "iconpath not a path below the card";
    case LOBBY_BAD_ROM_PATH: return "rompath not a path below the card";
    case LOBBY_BAD_TEXT: return "a label too long, with control characters or not text";
    case LOBBY_BAD_TYPE: return "gametype not a game type";
    }
    return "?";
}

std::string lobbyFileUrl(const std::string &hostIp, const std::string &relativePath)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "http://" + hostIp + "/";
    for (unsigned char c : relativePath) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            // High half first: a blank, 0x20, becomes "%20" and 0xE4 becomes "%E4". A "%" in the
            // name is encoded as well, so the path must arrive unencoded.
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

LobbyRowPlan lobbyRowPlan(const LobbyAnnouncement &announcement)
{
    static const std::string kCardRoot = "/mnt/SDCARD/";
    LobbyRowPlan plan;
    plan.localGame = kCardRoot + announcement.romPath;
    if (!announcement.iconPath.empty()) {
        plan.localIcon = kCardRoot + announcement.iconPath;
        plan.iconUrl = lobbyFileUrl(announcement.hostIp, announcement.iconPath);
    }
    return plan;
}
