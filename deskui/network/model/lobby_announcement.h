#pragma once
// A netplay host's announcement as it arrives in a datagram from the local
// network. Everything in it is a stranger's: the parser keeps only what is
// well formed and what cannot lead the menu anywhere it should not go, so the
// address and the paths below are safe to put into a download or a launch.
#include <cstddef>
#include <string>

// At most this many bytes of a datagram are read.
constexpr size_t kLobbyDatagramMax = 1023;
// The port the hosts' service broadcasts on.
constexpr int kLobbyPort = 13588;
// Game types of an announcement: a catalogue emulator's game, or a built-in
// console kind.
constexpr int kLobbyTypeEmuGame = 23;
constexpr int kLobbyTypeConsoleFirst = 5;
constexpr int kLobbyTypeConsoleLast = 14;

struct LobbyAnnouncement {
    std::string label;     // the game's name as the host shows it, UTF-8
    // Relative to the card: "Imgs/..." and an image name. Empty when the
    // host named a picture elsewhere (a host whose game has none names its
    // theme's game icon): nothing is fetched for it.
    std::string iconPath;
    std::string romPath;   // relative to the card
    std::string hostIp;    // dotted IPv4, as inet_pton reads it back
    int gameType = -1;
    std::string gameLabel; // the host's emulator label, never empty, UTF-8
};

// Why an announcement was dropped (the log says which).
enum LobbyParseResult {
    LOBBY_OK = 0,
    LOBBY_NOT_JSON,
    LOBBY_MISSING_MEMBER,
    LOBBY_BAD_ADDRESS,
    LOBBY_BAD_ICON_PATH,
    LOBBY_BAD_ROM_PATH,
    LOBBY_BAD_TEXT,
    LOBBY_BAD_TYPE,
};

// Parses one datagram's payload (bytes, not terminated; only the first
// kLobbyDatagramMax are looked at). On LOBBY_OK *out holds the announcement.
LobbyParseResult parseLobbyAnnouncement(const char *bytes, size_t length, LobbyAnnouncement *out);
const char *lobbyParseResultName(LobbyParseResult result);

// A relative path on the card that names a file below it: no leading "/",
// no empty, "." or ".." component, no control character, no backslash.
bool isSafeLobbyPath(const std::string &path);
// isSafeLobbyPath, under "Imgs/", ending in a picture's extension.
bool isSafeIconPath(const std::string &path);

// A host's label as UTF-8 the menu can draw and store: kept when it is,
// read as the legacy Chinese encoding when it is not (names on cards of
// older systems are), as the music server repairs its tags. False when it
// is neither.
bool repairLobbyText(std::string *text);

// The web address of a host's file: the plain web scheme, the address, "/"
// and the relative path with every byte outside the URL's unreserved set
// and "/" percent-encoded, so a name with blanks or "?" or "#" still asks
// for that file.
std::string lobbyFileUrl(const std::string &hostIp, const std::string &relativePath);

// Where a kept announcement leads on this handheld.
struct LobbyRowPlan {
    std::string localGame; // "/mnt/SDCARD/" and the game's path
    // "/mnt/SDCARD/" and the picture's path, and the host's address of it;
    // both empty when the host's picture is not fetched: the row shows the
    // built-in game icon.
    std::string localIcon;
    std::string iconUrl;
};
LobbyRowPlan lobbyRowPlan(const LobbyAnnouncement &announcement);
