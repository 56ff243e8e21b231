// The lobby's reading of the hosts' datagrams: what is kept, what is dropped
// and why, the web address of a host's file, the leftovers of downloads, and
// the listener on a real socket.
#include "deskui/network/model/lobby_announcement.h"
#include "deskui/network/model/lobby_icon_fetch.h"
#include "deskui/network/model/lobby_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {
const char kGood[] = R"({"label":"Mario Kart","iconpath":"Imgs/GBA/Mario Kart.png","rompath":"Roms/GBA/Mario Kart.gba",)"
                     R"("hostip":"192.168.0.18","gametype":23,"gamelabel":"GBA"})";

std::string with(const std::string &member, const std::string &value)
{
    // kGood with one member's JSON value replaced (or removed for "").
    std::string text = kGood;
    const std::string key = "\"" + member + "\":";
    size_t at = text.find(key);
    size_t end = text.find_first_of(",}", text[at + key.size()] == '"' ? text.find('"', at + key.size() + 1) : at);
    if (value.empty()) {
        size_t from = text[at - 1] == ',' ? at - 1 : at;
        size_t to = text[at - 1] == ',' ? end : end + 1;
        return text.erase(from, to - from);
    }
    return text.replace(at + key.size(), end - at - key.size(), value);
}

LobbyParseResult parse(const std::string &text, LobbyAnnouncement *out = nullptr)
{
    LobbyAnnouncement scratch;
    return parseLobbyAnnouncement(text.data(), text.size(), out ? out : &scratch);
}
} // namespace

TEST(LobbyAnnouncement, AHostsAnnouncementIsReadWhole)
{
    LobbyAnnouncement a;
    ASSERT_EQ(parse(kGood, &a), LOBBY_OK);
    EXPECT_EQ(a.label, "Mario Kart");
    EXPECT_EQ(a.iconPath, "Imgs/GBA/Mario Kart.png");
    EXPECT_EQ(a.romPath, "Roms/GBA/Mario Kart.gba");
    EXPECT_EQ(a.hostIp, "192.168.0.18");
    EXPECT_EQ(a.gameType, 23);
    EXPECT_EQ(a.gameLabel, "GBA");
    // A built-in console kind, escapes undone.
    ASSERT_EQ(parse(with("gametype", "7").replace(10, 10, "Mario \\\"K\\\""), &a), LOBBY_OK);
    EXPECT_EQ(a.gameType, 7);
    EXPECT_EQ(a.label, "Mario \"K\"");
    // An escaped NUL ends the text there: what is before it is all the path.
    ASSERT_EQ(parse(with("iconpath", "\"Imgs/x.png\\u0000/../../a.sh\""), &a), LOBBY_OK);
    EXPECT_EQ(a.iconPath, "Imgs/x.png");
}

TEST(LobbyAnnouncement, HostileAndBrokenDatagramsAreDropped)
{
    struct Case {
        std::string text;
        LobbyParseResult expected;
    } cases[] = {
        {"", LOBBY_NOT_JSON},
        {"not json", LOBBY_NOT_JSON},
        {"[1,2]", LOBBY_NOT_JSON},
        {std::string(kGood) + "x", LOBBY_NOT_JSON},
        {std::string(kGood) + kGood, LOBBY_NOT_JSON},
        {std::string(kGood).substr(0, 40), LOBBY_NOT_JSON},
        {with("label", ""), LOBBY_MISSING_MEMBER},
        {with("label", "\"\""), LOBBY_MISSING_MEMBER},
        {with("label", "5"), LOBBY_MISSING_MEMBER},
        {with("gamelabel", ""), LOBBY_MISSING_MEMBER},
        {with("gamelabel", "\"\""), LOBBY_MISSING_MEMBER},
        {with("gamelabel", "null"), LOBBY_MISSING_MEMBER},
        {with("rompath", ""), LOBBY_MISSING_MEMBER},
        {with("hostip", ""), LOBBY_MISSING_MEMBER},
        {with("iconpath", ""), LOBBY_MISSING_MEMBER},
        {with("gametype", ""), LOBBY_BAD_TYPE},
        {with("gametype", "\"23\""), LOBBY_BAD_TYPE},
        {with("gametype", "23.5"), LOBBY_BAD_TYPE},
        {with("gametype", "15"), LOBBY_BAD_TYPE},
        {with("gametype", "1e300"), LOBBY_BAD_TYPE},
        // The address reaches a launch line and a download.
        {with("hostip", "\"1.2.3.4; reboot\""), LOBBY_BAD_ADDRESS},
        {with("hostip", "\"$(reboot)\""), LOBBY_BAD_ADDRESS},
        {with("hostip", "\"1.2.3\""), LOBBY_BAD_ADDRESS},
        {with("hostip", "\"256.1.1.1\""), LOBBY_BAD_ADDRESS},
        {with("hostip", "\"010.1.1.1\""), LOBBY_BAD_ADDRESS},
        {with("hostip", "\"::1\""), LOBBY_BAD_ADDRESS},
        {with("hostip", "\"evil.example\""), LOBBY_BAD_ADDRESS},
        // The picture's path decides where the download writes.
        {with("iconpath", "\"/etc/passwd.png\""), LOBBY_BAD_ICON_PATH},
        {with("iconpath", "\"Imgs/../../etc/x.png\""), LOBBY_BAD_ICON_PATH},
        {with("iconpath", "\"Imgs/GBA/..\""), LOBBY_BAD_ICON_PATH},
        {with("iconpath", "\"Imgs//x.png\""), LOBBY_BAD_ICON_PATH},
        {with("iconpath", "\"Imgs/./x.png\""), LOBBY_BAD_ICON_PATH},
        {with("iconpath", "\"Imgs/a\\nb.png\""), LOBBY_BAD_ICON_PATH},
        {with("iconpath", "\"Imgs\\\\..\\\\x.png\""), LOBBY_BAD_ICON_PATH},
        {with("rompath", "\"/mnt/SDCARD/Roms/x.gba\""), LOBBY_BAD_ROM_PATH},
        {with("rompath", "\"Roms/../../../bin/sh\""), LOBBY_BAD_ROM_PATH},
        {with("rompath", "\"Roms/x\\u0007.gba\""), LOBBY_BAD_ROM_PATH},
        {with("label", "\"two\\nlines\""), LOBBY_BAD_TEXT},
        {with("label", "\"" + std::string(300, 'x') + "\""), LOBBY_BAD_TEXT},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parse(c.text), c.expected) << c.text;
}

// A picture outside the pictures' folder costs the host only its picture:
// the row is kept, nothing is fetched, and the row shows the built-in icon.
TEST(LobbyAnnouncement, APictureOutsideImgsIsNotFetchedButTheHostIsKept)
{
    const struct {
        const char *iconPath;
        bool fetched;
    } cases[] = {
        {"skin/ic-game-580.png", false}, // what a host writes for a game without a picture
        {"Roms/GBA/x.png", false},
        {"Imgs/GBA/x.sh", false},
        {"Imgs/GBA/.png", false},
        {"Imgs/GBA/x.PNG", true},
        {"Imgs/GBA/Mario Kart.jpeg", true},
    };
    for (const auto &c : cases) {
        LobbyAnnouncement a;
        ASSERT_EQ(parse(with("iconpath", std::string("\"") + c.iconPath + "\""), &a), LOBBY_OK) << c.iconPath;
        EXPECT_EQ(a.label, "Mario Kart") << c.iconPath;
        const LobbyRowPlan plan = lobbyRowPlan(a);
        EXPECT_EQ(plan.localGame, "/mnt/SDCARD/Roms/GBA/Mario Kart.gba") << c.iconPath;
        if (c.fetched) {
            EXPECT_EQ(plan.localIcon, std::string("/mnt/SDCARD/") + c.iconPath);
            EXPECT_EQ(plan.iconUrl, lobbyFileUrl("192.168.0.18", c.iconPath));
        } else {
            EXPECT_EQ(plan.localIcon, "") << c.iconPath;
            EXPECT_EQ(plan.iconUrl, "") << c.iconPath;
        }
    }
}

// Labels reach the screen and the recent list: a host's label in the legacy
// Chinese encoding is read as such, bytes that are no text at all drop it.
TEST(LobbyAnnouncement, LabelsThatAreNotUtf8AreRepairedOrDropped)
{
    const std::string gbk = "\xCE\xD2\xB0\xAE";            // "我爱" in GBK
    const std::string utf8 = "\xE6\x88\x91\xE7\x88\xB1"; // the same in UTF-8
    const struct {
        const char *what;
        std::string member;
        std::string value;
        LobbyParseResult expected;
        std::string kept;
    } cases[] = {
        {"UTF-8 stays", "label", utf8 + " Kart", LOBBY_OK, utf8 + " Kart"},
        {"a GBK label", "label", gbk + " Kart", LOBBY_OK, utf8 + " Kart"},
        {"a GBK emulator label", "gamelabel", gbk, LOBBY_OK, utf8},
        {"no encoding's text", "label", "\xFF\xFF", LOBBY_BAD_TEXT, ""},
        {"cut off", "gamelabel", "GBA\xCE", LOBBY_BAD_TEXT, ""},
    };
    for (const auto &c : cases) {
        LobbyAnnouncement a;
        ASSERT_EQ(parse(with(c.member, "\"" + c.value + "\""), &a), c.expected) << c.what;
        if (c.expected != LOBBY_OK)
            continue;
        const std::string &kept = c.member == "label" ? a.label : a.gameLabel;
        EXPECT_EQ(kept, c.kept) << c.what;
    }
}

TEST(LobbyAnnouncement, OnlyTheFirstBytesOfADatagramCount)
{
    // Padding after the object keeps it; an object that goes on past the
    // limit is cut and dropped.
    std::string padded = std::string(kGood) + std::string(1023 - sizeof kGood + 1, ' ');
    EXPECT_EQ(parse(padded), LOBBY_OK);
    std::string longer = with("label", "\"" + std::string(240, 'x') + "\"");
    longer.insert(longer.size() - 1, ",\"pad\":\"" + std::string(1000, 'p') + "\"");
    EXPECT_EQ(parse(longer), LOBBY_NOT_JSON);
    // A NUL ends the text as it ends the host's file.
    std::string nul = std::string(kGood) + std::string("\0garbage", 8);
    EXPECT_EQ(parse(nul), LOBBY_OK);
}

TEST(LobbyAnnouncement, FileAddressesAskForExactlyThatFile)
{
    EXPECT_EQ(lobbyFileUrl("10.0.0.2", "Imgs/GBA/Mario Kart.png"), "http://10.0.0.2/Imgs/GBA/Mario%20Kart.png");
    EXPECT_EQ(lobbyFileUrl("10.0.0.2", "Imgs/a?b#c%d&.png"), "http://10.0.0.2/Imgs/a%3Fb%23c%25d%26.png");
    EXPECT_EQ(lobbyFileUrl("10.0.0.2", "Imgs/\xc3\xa9.png"), "http://10.0.0.2/Imgs/%C3%A9.png");
}

// What a download killed half-way left is removed by the next download into
// its folder; nothing else there is touched, nor a download still running.
TEST(LobbyIconFetch, TheNextDownloadRemovesLeftoverTemporaries)
{
    const std::string folder = "/tmp/lobby-leftovers/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const time_t now = time(nullptr);
    enum Kind { File, Folder, Link };
    const struct {
        const char *name;
        Kind kind;
        time_t age;
        bool removed;
    } table[] = {
        {".lobby-icon.Ab12Cd", File, 600, true},
        {".lobby-icon.zz9999", File, 61, true},
        {".lobby-icon.Fresh1", File, 2, false}, // a download being written
        {".lobby-icon.Ab12C", File, 600, false},
        {".lobby-icon.Ab12Cde", File, 600, false},
        {".lobby-icon.Ab-2Cd", File, 600, false},
        {"Lobby Star.png", File, 600, false},
        {".lobby-icon.Dir123", Folder, 600, false},
        {".lobby-icon.Lnk123", Link, 600, false},
    };
    for (const auto &entry : table) {
        const std::string path = folder + entry.name;
        if (entry.kind == Folder)
            std::filesystem::create_directory(path);
        else if (entry.kind == Link)
            std::filesystem::create_symlink(folder + "Lobby Star.png", path);
        else
            std::ofstream(path) << "part of a picture";
        const timespec times[2] = {{now - entry.age, 0}, {now - entry.age, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << entry.name;
    }
    EXPECT_EQ(removeLeftoverLobbyIcons(folder), 2);
    for (const auto &entry : table)
        EXPECT_EQ(!std::filesystem::exists(std::filesystem::symlink_status(folder + entry.name)), entry.removed)
            << entry.name;
    EXPECT_EQ(removeLeftoverLobbyIcons("/tmp/lobby-no-such-folder/"), 0);
    std::filesystem::remove_all(folder);
}

namespace {
std::atomic<int> sEvents{0};
int countEvent(int code)
{
    if (code == kLobbyChangedEvent)
        ++sEvents;
    return 0;
}
bool networkUp() { return true; }
std::atomic<bool> sNetwork{true};
bool networkSwitch() { return sNetwork.load(); }

// A free port of the loopback, so the test never needs the lobby's own.
int freePort()
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

void send(int port, const std::string &payload)
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    sendto(fd, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr *>(&a), sizeof a);
    close(fd);
}

template <typename F> bool waitFor(F condition, int ms = 5000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}
// Sends until the listener has its socket bound and hears, then empties
// its queue; what it has received so far. A loaded machine can leave probes
// unread for long, so the last one is marked: the socket hands datagrams
// over in order, so once it is taken no probe is still to come.
int waitUntilHearing(LobbyListener &listener, int port)
{
    waitFor([&] {
        send(port, kGood);
        return listener.received() > 0;
    });
    send(port, with("label", "\"last probe\""));
    bool heard = false;
    waitFor([&] {
        for (const LobbyAnnouncement &announcement : listener.take())
            heard = heard || announcement.label == "last probe";
        return heard;
    });
    return listener.received();
}
} // namespace

TEST(LobbyListener, ABurstIsQueuedBoundedWithOneEventUntilTaken)
{
    sEvents = 0;
    const int port = freePort();
    LobbyListener listener(networkUp, countEvent, port);
    listener.start();
    const int before = waitUntilHearing(listener, port);
    ASSERT_GT(before, 0);
    sEvents = 0;
    send(port, "{\"label\":\"junk\"}");
    send(port, "hostile \x01\x02");
    for (int i = 0; i < 100; ++i)
        send(port, with("label", "\"game " + std::to_string(i) + "\""));
    ASSERT_TRUE(waitFor([&] { return listener.received() == before + 102; }));
    EXPECT_EQ(sEvents.load(), 1);
    std::vector<LobbyAnnouncement> taken = listener.take();
    ASSERT_EQ(taken.size(), kLobbyQueueMax);
    // The newest are kept, in their order.
    EXPECT_EQ(taken.front().label, "game " + std::to_string(100 - kLobbyQueueMax));
    EXPECT_EQ(taken.back().label, "game 99");
    // Taken: the next announcement tells the screen again.
    send(port, kGood);
    ASSERT_TRUE(waitFor([&] { return sEvents.load() == 2; }));
    EXPECT_EQ(listener.take().size(), 1u);
    listener.join();
    EXPECT_FALSE(listener.running());
}

TEST(LobbyListener, EndsWhenTheNetworkGoesAndStartsAgain)
{
    sNetwork = true;
    const int port = freePort();
    LobbyListener listener(networkSwitch, countEvent, port);
    listener.start();
    ASSERT_TRUE(waitFor([&] { return listener.running(); }));
    sNetwork = false;
    ASSERT_TRUE(waitFor([&] { return !listener.running(); }));
    sNetwork = true;
    listener.start();
    EXPECT_GT(waitUntilHearing(listener, port), 0);
    // Told to stop, it does within its wait.
    auto before = std::chrono::steady_clock::now();
    listener.join();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2000));
}
