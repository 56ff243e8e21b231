/*
 * Checks how starting an app, an emulator or a built-in core becomes one shell line in the
 * hand-off file, and what goes along with it: the recent entry, the button layout with its rotate
 * flag, and the announcement of a hosted game. A launcher returns 62 once the line is written and
 * -1 when there is nothing to run or the line cannot be written. Launchers also take input from
 * shared-memory slots and leave results in globals and files, so the fixture resets these before
 * each test. One test passes a line through the real start script, and the last one covers the
 * choice of thumbnail.
 */
#include "deskui/library/model/button_layout.h"
#include "deskui/library/model/handoff_file.h"
#include "deskui/library/model/host_announcement.h"
#include "deskui/library/model/launchers.h"
#include "deskui/library/model/library_flags.h"
#include "deskui/library/model/recent_list.h"
#include "deskui/library/model/shell_word.h"
#include "deskui/library/model/thumb_path.h"
#include "library_fixture.h"

#include "common/settings_store.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sandbox_support.h"

namespace {

// The emulator's own launcher in these tests. Most tests only compare text; the start script test
// writes a real script to this path.
const std::string kScript = "/mnt/SDCARD/Emus/FC/launch.sh";

// Returns the raw text, so comparisons also cover double and trailing spaces in the line.
std::string handoff()
{
    return sandbox::readFile(HANDOFF_FILE);
}

// Tests count recent entries from zero and check whether files exist, so anything left by an
// earlier launch would change their outcome.
class Launchers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared memory has to be attached before setSlots() can write to it.
        ASSERT_EQ(InitKeyShm(&gShmInfo), 0);
        setSlots(0, 0);
        gRecentList.clear();
        gRecentListChanged = false;
        unlink(HANDOFF_FILE);
        unlink(ROTATE_FLAG_FILE);
        unlink(HOST_MSG_FILE);
    }
    // The entries made by otherPlatformCard() change how built-in cores are started, so they must
    // not outlive the test that made them.
    void TearDown() override
    {
        for (const char *path : {"/sys/block/mmcblk0", "/mnt/SDCARD/KERNEL", "/mnt/P2EXT"})
            fixture::removeTree(path);
    }
    // Writes both slots every time, so that a case never inherits one from the case before. In
    // these tests keymap 1 selects the swapped buttons and netplay 1 makes the console the host.
    static void setSlots(int keymap, int netplay)
    {
        SetKeyShm(&gShmInfo, SLOT_KEYMAP, keymap);
        SetKeyShm(&gShmInfo, SLOT_NETPLAY, netplay);
    }
    // Has a launcher of its own and two alternatives. Launch index 0 picks fast.sh and 1 picks
    // slow.sh; the tests use -1 for no choice.
    static EmuItem emu()
    {
        EmuItem item;
        item.label = "FC";
        item.launch = kScript;
        item.rompath = "/mnt/SDCARD/Roms/FC";
        item.launchlist = {{"fast", "/mnt/SDCARD/Emus/FC/fast.sh"}, {"slow", "/mnt/SDCARD/Emus/FC/slow.sh"}};
        return item;
    }
    // Builds two partition entries and a KERNEL file on the card. TearDown removes them, so a test
    // that calls this needs no cleanup of its own.
    static void otherPlatformCard()
    {
        fixture::touch("/sys/block/mmcblk0/mmcblk0p1/size");
        fixture::touch("/sys/block/mmcblk0/mmcblk0p2/size");
        fixture::touch("/mnt/SDCARD/KERNEL");
    }
};

// Inside double quotes the shell still gives meaning to the backslash, the double quote, the
// dollar sign and the backtick, so exactly these get a backslash. Escaping anything else, such as
// ~ or *, would leave the added backslash in the value.
TEST(ShellWord, EscapesOnlyWhatDoubleQuotesStillInterpret)
{
    EXPECT_EQ(shellQuotedWord("a b"), "\"a b\"");
    EXPECT_EQ(shellQuotedWord("\\\"$`"), "\"\\\\\\\"\\$\\`\"");
    EXPECT_EQ(shellEscapedInQuotes("it's ~*?!\n"), "it's ~*?!\n");
    // An empty value still needs its pair of quotes; without them the shell would drop the
    // argument altogether.
    EXPECT_EQ(shellQuotedWord(""), "\"\"");
}

// The launch path is split at its last slash: the front goes to cd and the rest is run as ./name.
// Both parts are quoted separately, so a program called go\1 appears as "./go\\1".
TEST_F(Launchers, AppLineChangesIntoItsFolderAndRunsTheProgramThere)
{
    struct Case {
        const char *launch;
        const char *line;
    } cases[] = {
        {"/mnt/SDCARD/Apps/Tool/run.sh", "cd \"/mnt/SDCARD/Apps/Tool\"; chmod a+x \"./run.sh\"; \"./run.sh\" "},
        {"/mnt/SDCARD/Apps/My \"$Tool`/go\\1",
         "cd \"/mnt/SDCARD/Apps/My \\\"\\$Tool\\`\"; chmod a+x \"./go\\\\1\"; \"./go\\\\1\" "},
        {"/run", "cd \"\"; chmod a+x \"./run\"; \"./run\" "},
    };
    for (const Case &c : cases) {
        AppItem app;
        app.label = "Tool";
        app.launch = c.launch;
        EXPECT_EQ(loadapp_internal(&app, kKindApp), 62) << c.launch;
        EXPECT_EQ(handoff(), c.line);
    }
    // Each app launched gets an entry, the last one first, without a ROM path.
    ASSERT_EQ(gRecentList.size(), 3u);
    EXPECT_EQ(gRecentList[0].launch, "/run");
    EXPECT_EQ(gRecentList[0].type, kKindApp);
    EXPECT_TRUE(gRecentList[0].rompath.empty());
    // The fixture cleared this flag, so it was the launches that set it.
    EXPECT_TRUE(gRecentListChanged);
    // The same app again moves its entry to the front instead of adding one.
    AppItem again;
    again.label = "Tool";
    again.launch = cases[0].launch;
    EXPECT_EQ(loadapp_internal(&again, kKindApp), 62);
    ASSERT_EQ(gRecentList.size(), 3u);
    // Before this launch the entries were /run, the app with the odd name, then Tool. Tool moves
    // to the front, /run becomes second and the count stays 3.
    EXPECT_EQ(gRecentList[0].launch, cases[0].launch);
    EXPECT_EQ(gRecentList[1].launch, "/run");
}

// Without a slash there is no folder to change into. The launch is refused before it has any
// effect: no line, no recent entry and no changed flag.
TEST_F(Launchers, AppWithoutSlashLaunchesNothing)
{
    AppItem app;
    app.label = "Tool";
    app.launch = "run.sh";
    EXPECT_EQ(loadapp_internal(&app, kKindPort), -1);
    EXPECT_FALSE(sandbox::fileExists(HANDOFF_FILE));
    EXPECT_TRUE(gRecentList.empty());
    EXPECT_FALSE(gRecentListChanged);
}

// A host address makes the console a client and wins over the netplay slot, as the case with slot
// 1 and 10.0.0.$x shows. An empty address counts the same as null. Where NET_PARAM is not set, its
// place stays as a second space.
TEST_F(Launchers, EmulatorLineForms)
{
    // The name holds a space, a dollar sign and quotes, so a ROM path put into the line without
    // escaping would fail every case.
    const char *rom = "/mnt/SDCARD/Roms/FC/Mario $1 \"A\".nes";
    const std::string q = "\"/mnt/SDCARD/Roms/FC/Mario \\$1 \\\"A\\\".nes\"";
    const std::string s = "\"" + kScript + "\"";
    // launchIndex counts only when it lies inside the launch list. With two alternatives 1 picks
    // slow.sh, while 2, -1 and -7 fall back to the emulator's own launch.
    struct Case {
        int netplay;
        const char *host;
        int launchIndex;
        std::string line;
    } cases[] = {
        {0, nullptr, -1, "chmod a+x " + s + ";  " + s + " " + q},
        {0, "", -1, "chmod a+x " + s + ";  " + s + " " + q},
        {1, nullptr, -1, "chmod a+x " + s + "; NET_PARAM=-H " + s + " " + q},
        {0, "192.168.1.7", -1, "chmod a+x " + s + "; NET_PARAM=\"-C 192.168.1.7\" " + s + " " + q},
        {1, "10.0.0.$x", -1, "chmod a+x " + s + "; NET_PARAM=\"-C 10.0.0.\\$x\" " + s + " " + q},
        {0, nullptr, 1,
         "chmod a+x \"/mnt/SDCARD/Emus/FC/slow.sh\";  \"/mnt/SDCARD/Emus/FC/slow.sh\" " + q},
        {0, nullptr, 2, "chmod a+x " + s + ";  " + s + " " + q},
        {0, nullptr, -7, "chmod a+x " + s + ";  " + s + " " + q},
    };
    EmuItem item = emu();
    for (const Case &c : cases) {
        setSlots(0, c.netplay);
        // Removes the line of the previous case, so that a launch that writes nothing cannot pass
        // on old text.
        unlink(HANDOFF_FILE);
        EXPECT_EQ(emu_loadrom_internal("Mario", &item, rom, "/mnt/SDCARD/Imgs/FC/Mario.png", 23, c.host,
                                       c.launchIndex),
                  62);
        EXPECT_EQ(handoff(), c.line) << c.netplay << " " << (c.host ? c.host : "null") << " " << c.launchIndex;
    }
    // One game, launched again and again: one entry, with the emulator's
    // own launch even when another launcher ran.
    ASSERT_EQ(gRecentList.size(), 1u);
    EXPECT_EQ(gRecentList[0].label, "Mario");
    EXPECT_EQ(gRecentList[0].launch, kScript);
    EXPECT_EQ(gRecentList[0].rompath, rom);
    EXPECT_EQ(gRecentList[0].imgpath, "/mnt/SDCARD/Imgs/FC/Mario.png");
    EXPECT_EQ(gRecentList[0].type, 23);
}

// With no launch of its own the emulator has nothing to fall back to, so index -1 fails and leaves
// no line, while index 0 runs the first alternative.
TEST_F(Launchers, EmulatorKnownOnlyByItsLaunchlistNeedsAChoice)
{
    EmuItem item = emu();
    item.launch.clear();
    EXPECT_EQ(emu_loadrom_internal("Mario", &item, "/r.nes", "", 23, nullptr, -1), -1);
    EXPECT_FALSE(sandbox::fileExists(HANDOFF_FILE));
    EXPECT_EQ(emu_loadrom_internal("Mario", &item, "/r.nes", "", 23, nullptr, 0), 62);
    EXPECT_EQ(handoff(), "chmod a+x \"/mnt/SDCARD/Emus/FC/fast.sh\";  \"/mnt/SDCARD/Emus/FC/fast.sh\" \"/r.nes\"");
}

// The kind selects both the HOME folder and the core library: 7 is FC, 5 is ARCADE and 6 is
// NEOGEO. The client lines differ in spacing: for 7 and 6 they have one space before the program
// and one at the end, for 5 two before it and none at the end. The comparison is exact, so these
// spaces count.
TEST_F(Launchers, BuiltinCoreLineForms)
{
    const char *rom = "/mnt/SDCARD/Roms/X/a\"b$c.zip";
    const std::string q = "\"/mnt/SDCARD/Roms/X/a\\\"b\\$c.zip\"";
    struct Case {
        int kind;
        int netplay;
        const char *host;
        std::string line;
    } cases[] = {
        {7, 0, nullptr,
         "cd /usr/orvani/bin/;HOME=/mnt/SDCARD/Roms/FC/  /usr/orvani/bin/retroarch  -L "
         "/usr/orvani/bin/fceumm_libretro.so " + q},
        {7, 1, nullptr,
         "cd /usr/orvani/bin/;HOME=/mnt/SDCARD/Roms/FC/  /usr/orvani/bin/retroarch -H -L "
         "/usr/orvani/bin/fceumm_libretro.so " + q},
        {7, 1, "1.2.3.4",
         "cd /usr/orvani/bin/;HOME=/mnt/SDCARD/Roms/FC/ /usr/orvani/bin/retroarch -C \"1.2.3.4\" -L "
         "/usr/orvani/bin/fceumm_libretro.so " + q + " "},
        {5, 0, nullptr,
         "cd /usr/orvani/bin/;HOME=/mnt/SDCARD/Roms/ARCADE/  /usr/orvani/bin/retroarch  -L "
         "/usr/orvani/bin/fbalpha2012_libretro.so " + q},
        {5, 0, "h`x",
         "cd /usr/orvani/bin/;HOME=/mnt/SDCARD/Roms/ARCADE/  /usr/orvani/bin/retroarch -C \"h\\`x\" -L "
         "/usr/orvani/bin/fbalpha2012_libretro.so " + q},
        {6, 1, nullptr,
         "cd /usr/orvani/bin/;HOME=/mnt/SDCARD/Roms/NEOGEO/  /usr/orvani/bin/retroarch -H -L "
         "/usr/orvani/bin/fbalpha2012_neogeo_libretro.so " + q},
        {6, 0, "5.6.7.8",
         "cd /usr/orvani/bin/;HOME=/mnt/SDCARD/Roms/NEOGEO/ /usr/orvani/bin/retroarch -C \"5.6.7.8\" -L "
         "/usr/orvani/bin/fbalpha2012_neogeo_libretro.so " + q + " "},
    };
    for (const Case &c : cases) {
        setSlots(0, c.netplay);
        unlink(HANDOFF_FILE);
        EXPECT_EQ(defemu_loadrom_internal("Game", rom, "/i.png", c.kind, c.host, "", "", ""), 62);
        EXPECT_EQ(handoff(), c.line) << c.kind << " " << c.netplay << " " << (c.host ? c.host : "null");
    }
    // The ROM path and the empty launch are the same in every case, so only the kind can keep
    // these entries apart. Kind 6 ran last and stands first.
    ASSERT_EQ(gRecentList.size(), 3u) << "one entry per kind";
    EXPECT_EQ(gRecentList[0].launch, "");
    EXPECT_EQ(gRecentList[0].type, 6);
    EXPECT_EQ(gRecentList[0].imgpath, "/i.png");
}

// With such a card HOME becomes the folder of the ROM, which is an outside value and therefore
// quoted, unlike the fixed folders. The BIOS is copied from the system folder of the card to the
// place beside the ROM.
TEST_F(Launchers, BuiltinCoreOnACardOfAnotherSystemRunsInTheRomFolder)
{
    otherPlatformCard();
    fixture::touch("/mnt/P2EXT/system/neogeo.zip", "BIOS");
    fixture::makeDir("/mnt/P2EXT/Roms/NEO $GEO");
    EXPECT_EQ(defemu_loadrom_internal("Game", "/mnt/P2EXT/Roms/NEO $GEO/kof.zip", "", 6, nullptr, "", "", ""), 62);
    EXPECT_EQ(handoff(), "cd /usr/orvani/bin/;HOME=\"/mnt/P2EXT/Roms/NEO \\$GEO\"  /usr/orvani/bin/retroarch  -L "
                         "/usr/orvani/bin/fbalpha2012_neogeo_libretro.so \"/mnt/P2EXT/Roms/NEO \\$GEO/kof.zip\"");
    EXPECT_EQ(sandbox::readFile("/mnt/P2EXT/Roms/NEO $GEO/neogeo.zip"), "BIOS");
    // An existing BIOS is not replaced.
    fixture::touch("/mnt/P2EXT/Roms/NEO $GEO/neogeo.zip", "MINE");
    defemu_loadrom_internal("Game", "/mnt/P2EXT/Roms/NEO $GEO/kof.zip", "", 6, nullptr, "", "", "");
    EXPECT_EQ(sandbox::readFile("/mnt/P2EXT/Roms/NEO $GEO/neogeo.zip"), "MINE");
}

// These launches are refused before the hand-off file is touched, so the earlier text survives.
// Kind 6 does have a core, but the .7z ROM is turned down where the tests with a .zip ROM succeed.
TEST_F(Launchers, NothingToRunKeepsTheMenu)
{
    sandbox::writeFile(HANDOFF_FILE, "earlier");
    for (int kind : {4, 8, 9, 10, 11, 12, 13, 14, 15, 16, 34})
        EXPECT_EQ(defemu_loadrom_internal("Game", "/mnt/SDCARD/Roms/X/a.bin", "", kind, nullptr, "", "", ""), -1)
            << kind;
    EXPECT_EQ(defemu_loadrom_internal("Game", "/mnt/SDCARD/Roms/NEOGEO/kof.7z", "", 6, nullptr, "", "", ""), -1);
    EXPECT_EQ(handoff(), "earlier");
    EXPECT_TRUE(gRecentList.empty());
    EXPECT_FALSE(sandbox::fileExists(ROTATE_FLAG_FILE));
}

TEST_F(Launchers, UnwritableHandoffFailsTheLaunch)
{
    EmuItem item = emu();
    // A line longer than the console's buffer would be cut into another command.
    sandbox::writeFile(HANDOFF_FILE, "earlier");
    // The 2000 letters alone push the line past kHandoffLineMax. Unlike a launch with nothing to
    // run, this failure also removes the line that was there before.
    std::string longRom = "/mnt/SDCARD/Roms/FC/" + std::string(2000, 'x') + ".nes";
    EXPECT_EQ(emu_loadrom_internal("Long", &item, longRom.c_str(), "", 23, nullptr, -1), -1);
    EXPECT_FALSE(sandbox::fileExists(HANDOFF_FILE)) << "no stale line is left to run";
    // Exactly the largest line still fits.
    std::string line(kHandoffLineMax, 'a');
    // Pins the limit from both sides: kHandoffLineMax characters are accepted and one more is
    // refused.
    EXPECT_EQ(handlecmd_plain(line), 0);
    EXPECT_EQ(handoff(), line);
    EXPECT_EQ(handlecmd_plain(line + "a"), -1);

    unlink(HANDOFF_FILE);
    // A folder at this path makes opening the file for writing fail, so each of the three
    // launchers has to report -1.
    mkdir(HANDOFF_FILE, 0755);
    EXPECT_EQ(emu_loadrom_internal("Mario", &item, "/r.nes", "", 23, nullptr, -1), -1);
    AppItem app;
    app.label = "Tool";
    app.launch = "/a/b";
    EXPECT_EQ(loadapp_internal(&app, kKindApp), -1);
    EXPECT_EQ(defemu_loadrom_internal("Game", "/r.nes", "", 7, nullptr, "", "", ""), -1);
    // The unlink in SetUp cannot remove a folder, so leaving it here would break the launches of
    // later tests.
    rmdir(HANDOFF_FILE);
    // A launch whose line could not be written must not show up as played, nor leave the rotate
    // flag behind.
    EXPECT_TRUE(gRecentList.empty());
    EXPECT_FALSE(sandbox::fileExists(ROTATE_FLAG_FILE));
}

// Only keymap 1 swaps A with B and X with Y and sets the flag; 0 and 2 both give the plain layout.
// The case with 1 runs first, so the next one also shows that an existing flag is removed.
TEST_F(Launchers, ButtonLayoutFollowsSlotTwo)
{
    EmuItem item = emu();
    struct Case {
        int keymap;
        // The file ends with a NUL: eleven characters and the NUL make 12. The cases pass that
        // length explicitly, because a string built from the bare literal would stop before the
        // NUL.
        std::string text;
        bool flag;
    } cases[] = {
        {1, std::string("B,Y,A,X,L,R\0", 12), true},
        {0, std::string("A,B,X,Y,L,R\0", 12), false},
        {2, std::string("A,B,X,Y,L,R\0", 12), false},
    };
    for (const Case &c : cases) {
        setSlots(c.keymap, 0);
        EXPECT_EQ(emu_loadrom_internal("Mario", &item, "/r.nes", "", 23, nullptr, -1), 62);
        EXPECT_EQ(sandbox::readFile(BUTTON_CONFIG_FILE), c.text) << c.keymap;
        EXPECT_EQ(sandbox::fileExists(ROTATE_FLAG_FILE), c.flag) << c.keymap;
    }
    setSlots(1, 0);
    EXPECT_EQ(defemu_loadrom_internal("Game", "/r.nes", "", 7, nullptr, "", "", ""), 62);
    EXPECT_TRUE(sandbox::fileExists(ROTATE_FLAG_FILE));
    // Without the layout file the flag is still set or removed.
    unlink(BUTTON_CONFIG_FILE);
    // A folder in place of the layout file makes writing it fail. The flag is still set from the
    // launch before, so the next launch has to remove it for the check to pass.
    mkdir(BUTTON_CONFIG_FILE, 0755);
    setSlots(0, 0);
    EXPECT_EQ(emu_loadrom_internal("Mario", &item, "/r.nes", "", 23, nullptr, -1), 62);
    EXPECT_FALSE(sandbox::fileExists(ROTATE_FLAG_FILE));
    rmdir(BUTTON_CONFIG_FILE);
}

// The paths are announced relative to the card, so /mnt/SDCARD/Imgs/FC/m.png becomes
// Imgs/FC/m.png. Of the two addresses printed for wlan0 the second is used, without its /24.
TEST_F(Launchers, HostModeAnnouncesTheGame)
{
    sandbox::setFakeOutput("ip", "3: wlan0: <BROADCAST,MULTICAST,UP>\n"
                                 "    inet 10.1.1.1/8 scope global wlan0\n"
                                 "    inet 192.168.4.20/24 brd 192.168.4.255 scope global wlan0\n");
    EmuItem item = emu();
    setSlots(0, 1);
    EXPECT_EQ(emu_loadrom_internal("Ma\"rio", &item, "/mnt/SDCARD/Roms/FC/m.nes", "/mnt/SDCARD/Imgs/FC/m.png", 23,
                                   nullptr, -1),
              62);
    EXPECT_EQ(sandbox::readFile(HOST_MSG_FILE),
              "{\"label\":\"Ma\\\"rio\",\"iconpath\":\"Imgs/FC/m.png\",\"rompath\":\"Roms/FC/m.nes\","
              "\"hostip\":\"192.168.4.20\",\"gametype\":23,\"gamelabel\":\"FC\"}");
    auto calls = sandbox::fakeCalls("ip");
    ASSERT_FALSE(calls.empty());
    // Only the last call is compared, and the recorded words do not include the program name
    // itself.
    EXPECT_EQ(calls.back(), (std::vector<std::string>{"addr", "show", "wlan0"}));

    // A client joins and announces nothing; a built-in core host announces
    // with the core's name and the game's thumbnail.
    unlink(HOST_MSG_FILE);
    // The netplay slot is still 1 here, so it is the host address alone that turns this launch
    // into a client.
    EXPECT_EQ(emu_loadrom_internal("Mario", &item, "/mnt/SDCARD/Roms/FC/m.nes", "", 23, "1.2.3.4", -1), 62);
    EXPECT_FALSE(sandbox::fileExists(HOST_MSG_FILE));
    // The launch below passes no picture, so the path in the announcement has to be found from the
    // ROM path, which works only if the file exists.
    fixture::touch("/mnt/SDCARD/Imgs/NEOGEO/kof.png");
    EXPECT_EQ(defemu_loadrom_internal("KOF", "/mnt/SDCARD/Roms/NEOGEO/kof.zip", "", 6, nullptr, "", "", ""), 62);
    EXPECT_EQ(sandbox::readFile(HOST_MSG_FILE),
              "{\"label\":\"KOF\",\"iconpath\":\"Imgs/NEOGEO/kof.png\",\"rompath\":\"Roms/NEOGEO/kof.zip\","
              "\"hostip\":\"192.168.4.20\",\"gametype\":6,\"gamelabel\":\"NEOGEO\"}");

    // Without a wlan0 address there is no announcement, and the game still runs.
    unlink(HOST_MSG_FILE);
    sandbox::setFakeOutput("ip", "Device \"wlan0\" does not exist.\n");
    EXPECT_EQ(emu_loadrom_internal("Mario", &item, "/mnt/SDCARD/Roms/FC/m.nes", "", 23, nullptr, -1), 62);
    EXPECT_FALSE(sandbox::fileExists(HOST_MSG_FILE));
}

TEST_F(Launchers, StartScriptRunsTheLaunchScriptWithTheRomPath)
{
    // The menu stand-in leaves at once, as the menu does after a hand-off,
    // and counts its starts; the launch script records its arguments.
    fixture::makeDir("/usr/orvani/bin");
    sandbox::writeFile("/usr/orvani/bin/deskui", "#!/bin/sh\necho started >> /tmp/menu_starts\nexit 0\n");
    chmod("/usr/orvani/bin/deskui", 0755);
    sandbox::writeFile(kScript, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > /tmp/launched_with\n");
    unlink("/tmp/menu_starts");
    EmuItem item = emu();
    // Both kinds of quotes, a variable and a command in backticks: if any shell on the way
    // expanded or split the name, the recorded argument would differ.
    const std::string rom = "/mnt/SDCARD/Roms/FC/Super \"Mario\" $HOME `id` 'x'.nes";
    ASSERT_EQ(emu_loadrom_internal("Mario", &item, rom.c_str(), "", 23, nullptr, -1), 62);

    // The script comes from the source tree named by ORVANI_SOURCE_DIR, so this variable must be
    // set when the test runs.
    std::string startScript = std::string(getenv("ORVANI_SOURCE_DIR")) + "/tools/start-menu";
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", startScript.c_str(), static_cast<char *>(nullptr));
        // Reached only if execl fails. _exit ends the child at once, so that it does not carry on
        // as a second copy of the test program.
        _exit(127);
    }
    // If waitpid fails, the -1 stays in place and does not count as a normal exit, so the check
    // below fails.
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The leading 1 is the argument count: the path arrived as one argument in spite of its
    // spaces.
    EXPECT_EQ(sandbox::readFile("/tmp/launched_with"), "1\n" + rom + "\n");
    EXPECT_EQ(sandbox::readFile("/tmp/menu_starts"), "started\nstarted\n") << "the menu comes back";
    EXPECT_FALSE(sandbox::fileExists(HANDOFF_FILE));
}

// A ROM under /mnt/SDCARD/Roms has its picture in the same folder under Imgs, while one on
// /mnt/UDISK has it right beside the ROM. The ending is replaced by .png, so Mario.nes and
// Mario.zip share a picture. The fallback is used when no picture is found and also when the ROM
// name has no ending, even though Mario.png exists.
TEST(ThumbPath, PictureBesideTheRomsUnderImgs)
{
    fixture::touch("/mnt/SDCARD/Imgs/FC/Mario.png");
    fixture::touch("/mnt/UDISK/Roms/GB/Zelda.png");
    // A folder with the name of a picture exists but is not a file, so Folder.x has to get the
    // fallback.
    fixture::makeDir("/mnt/SDCARD/Imgs/FC/Folder.png");
    struct Case {
        const char *rom;
        const char *thumb;
    } cases[] = {
        {"/mnt/SDCARD/Roms/FC/Mario.nes", "/mnt/SDCARD/Imgs/FC/Mario.png"},
        {"/mnt/SDCARD/Roms/FC/Mario.zip", "/mnt/SDCARD/Imgs/FC/Mario.png"},
        {"/x/mnt/SDCARD/Roms/FC/Mario.nes", "/mnt/SDCARD/Imgs/FC/Mario.png"},
        {"/mnt/SDCARD/Roms/FC/Luigi.nes", "fallback"},
        {"/mnt/SDCARD/Roms/FC/Mario", "fallback"},
        {"/mnt/SDCARD/Roms/FC/Folder.x", "fallback"},
        {"/mnt/UDISK/Roms/GB/Zelda.gb", "/mnt/UDISK/Roms/GB/Zelda.png"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(makeThumbPath(c.rom, "fallback"), c.thumb) << c.rom;
}

} // namespace
