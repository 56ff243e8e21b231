/*
 * Checks how config.json files become the lists of emulators, apps, ports and recent games. The
 * first tests hand one JSON text to handleEmuItemList or handleAppItemList and look at the entry
 * that comes out. The CatalogueRoots tests write whole folder trees, call loadEmusApps and look at
 * the global lists, where entries from several roots meet. These lists and sShowConfList outlive a
 * test, so the helpers and the fixture clear them before use.
 */
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/recent_list.h"
#include "deskui/library/model/show_conf.h"
#include "library_fixture.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <string>

#include "sandbox_support.h"

namespace {

const char *kRoot = "/mnt/SDCARD/Emus";
const char *kFolder = "FC";

// The emulator a config.json text gives under /mnt/SDCARD/Emus/FC, or null.
std::unique_ptr<EmuItem> emuFrom(const std::string &json)
{
    // Show entries loaded by an earlier test would otherwise still be there for this one.
    sShowConfList.clear();
    EmuList list;
    cJSON *object = cJSON_Parse(json.c_str());
    EXPECT_NE(object, nullptr) << json;
    handleEmuItemList(list, kRoot, kFolder, object);
    // The JSON tree is freed before a test looks at the entry, so the entry must not point into
    // it.
    cJSON_Delete(object);
    EXPECT_LE(list.size(), 1u);
    // Null means the config was refused; the tests use it as the sign for that.
    return list.empty() ? nullptr : std::move(list[0]);
}

// The app a config text gives in the folder /mnt/SDCARD/Apps/Tool, or null when it is refused.
std::unique_ptr<AppItem> appFrom(const std::string &json)
{
    sShowConfList.clear();
    AppList list;
    cJSON *object = cJSON_Parse(json.c_str());
    handleAppItemList(list, "/mnt/SDCARD/Apps", "Tool", object);
    cJSON_Delete(object);
    return list.empty() ? nullptr : std::move(list[0]);
}

void writeConfig(const std::string &root, const std::string &folder, const std::string &json)
{
    fixture::touch(root + "/" + folder + "/config.json", json);
}

// Empties the roots on disk and the global lists before a test, and the lists again after it, so
// that tests outside this fixture find no entries left behind.
class CatalogueRoots : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *dir : {"/mnt/SDCARD/Emus", "/mnt/UDISK/Emus", "/mnt/exUDISK", "/mnt/SDCARD/Apps",
                                "/mnt/UDISK/Apps", "/mnt/SDCARD/Best", "/mnt/SDCARD/Ports", "/usr/orvani/apps",
                                "/mnt/SDCARD/Roms/recentlist.json"})
            fixture::removeTree(dir);
        clearEmusApps();
    }
    void TearDown() override { clearEmusApps(); }
};

} // namespace

// An emulator needs a label that is a string, a way to start, and a source of games. The way to
// start is a launch string or a launchlist with an entry in it; an empty launchlist does not do.
// The source is rompath together with imgpath, or a gamelist, and again a value of another type
// counts as absent.
TEST(EmulatorEntry, AdmissionRules)
{
    struct Case {
        const char *json;
        bool admitted;
    } cases[] = {
        {R"({"label":"FC","launch":"l.sh","rompath":"r","imgpath":"i"})", true},
        {R"({"launch":"l.sh","rompath":"r","imgpath":"i"})", false},
        {R"({"label":7,"launch":"l.sh","rompath":"r","imgpath":"i"})", false},
        {R"({"label":"FC","rompath":"r","imgpath":"i"})", false},
        {R"({"label":"FC","launch":1,"rompath":"r","imgpath":"i"})", false},
        {R"({"label":"FC","launchlist":[],"rompath":"r","imgpath":"i"})", false},
        {R"({"label":"FC","launchlist":[{"name":"a","launch":"a.sh"}],"rompath":"r","imgpath":"i"})", true},
        // rompath alone is not enough; a game list alone is, even an empty one
        {R"({"label":"FC","launch":"l.sh","rompath":"r"})", false},
        {R"({"label":"FC","launch":"l.sh","imgpath":"i"})", false},
        {R"({"label":"FC","launch":"l.sh","rompath":"r","imgpath":3})", false},
        {R"({"label":"FC","launch":"l.sh","gamelist":"g.xml"})", true},
        {R"({"label":"FC","launch":"l.sh","gamelist":""})", true},
        {R"({"label":"FC","launch":"l.sh","gamelist":false})", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(emuFrom(c.json) != nullptr, c.admitted) << c.json;
}

// A relative path is joined to the emulator's folder and a path with a leading / is kept. An empty
// text is joined as well for imgpath, icontop and background, which leaves the folder with a / at
// its end, but icon and gamelist stay empty.
TEST(EmulatorEntry, PathRules)
{
    auto emu = emuFrom(R"({"label":"FC","launch":"launch.sh","rompath":"/mnt/SDCARD/Roms/FC","imgpath":"",
        "icon":"","icontop":"","background":"","effectsh":"fx/led.sh"})");
    ASSERT_TRUE(emu);
    EXPECT_EQ(emu->launch, "/mnt/SDCARD/Emus/FC/launch.sh");
    EXPECT_EQ(emu->rompath, "/mnt/SDCARD/Roms/FC");
    EXPECT_EQ(emu->imgpath, "/mnt/SDCARD/Emus/FC/");
    EXPECT_EQ(emu->icon, "");
    EXPECT_EQ(emu->icontop, "/mnt/SDCARD/Emus/FC/");
    EXPECT_EQ(emu->background, "/mnt/SDCARD/Emus/FC/");
    EXPECT_EQ(emu->effectsh, "/mnt/SDCARD/Emus/FC/fx/led.sh");
    EXPECT_EQ(emu->rootDir, kRoot);
    EXPECT_EQ(emu->gamelist, "");

    // A key that is absent leaves an empty string, unlike icontop above, which was present and
    // empty.
    auto listed = emuFrom(R"({"label":"FC","launch":"l.sh","gamelist":"list.xml"})");
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->gamelist, "/mnt/SDCARD/Emus/FC/list.xml");
    EXPECT_EQ(listed->rompath, "");
    EXPECT_EQ(listed->imgpath, "");
    EXPECT_EQ(listed->icontop, "");

    auto empty = emuFrom(R"({"label":"FC","launch":"l.sh","gamelist":""})");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->gamelist, "");
}

TEST(EmulatorEntry, LongPathsAreNotCut)
{
    std::string deep = "/mnt/SDCARD/Roms/" + std::string(150, 'x');
    // The raw strings end inside the JSON: the first closes just after the opening quote of the
    // rompath value, the second begins with the closing one. The path is 17 + 150 = 167 characters
    // long.
    auto emu = emuFrom(R"({"label":"FC","launch":"l.sh","rompath":")" + deep + R"(","imgpath":"i"})");
    ASSERT_TRUE(emu);
    EXPECT_EQ(emu->rompath, deep);
}

// A colour is a string of exactly six hex digits without #, kept in the case it was written in.
// Anything else leaves the field empty, but the emulator is still admitted.
TEST(EmulatorEntry, ThemeColour)
{
    struct Case {
        const char *value;
        const char *taken;
    } cases[] = {{"\"a0b1c2\"", "a0b1c2"}, {"\"A0B1C2\"", "A0B1C2"}, {"\"#00FF00\"", ""},
                 {"\"00FG00\"", ""},      {"\"00FF0\"", ""},         {"123456", ""}};
    for (const Case &c : cases) {
        // The value brings its own quotes, so 123456 arrives as a JSON number and is not taken.
        auto emu = emuFrom(std::string(R"({"label":"FC","launch":"l.sh","gamelist":"","themecolor":)") + c.value +
                           "}");
        ASSERT_TRUE(emu);
        EXPECT_EQ(emu->themecolor, c.taken) << c.value;
    }
}

TEST(EmulatorEntry, FlagsExtensionsAndLaunchers)
{
    // The flags are numbers, where any value but 0 should turn them on: 2 does, while the boolean
    // true does not. The extension text is split at | and its empty parts are dropped, so
    // nes||fds| gives two entries.
    auto emu = emuFrom(R"({"label":"FC","gamelist":"","shortname":true,"hidebios":2,"extlist":"nes||fds|",
        "launchlist":[{"name":"a","launch":"a.sh"},{"name":"no launch"},{"name":"b","launch":"/usr/bin/b"}]})");
    ASSERT_TRUE(emu);
    EXPECT_FALSE(emu->shortname);
    EXPECT_TRUE(emu->hidebios);
    EXPECT_EQ(emu->extlist, (std::vector<std::string>{"nes", "fds"}));
    // The launcher without a command is left out, so b moves up to index 1. Its path begins with /
    // and is kept, while a.sh is joined to the emulator's folder.
    ASSERT_EQ(emu->launchlist.size(), 2u);
    EXPECT_EQ(emu->launchlist[0].name, "a");
    EXPECT_EQ(emu->launchlist[0].launch, "/mnt/SDCARD/Emus/FC/a.sh");
    EXPECT_EQ(emu->launchlist[1].launch, "/usr/bin/b");
    // A launchlist does not fill in launch, which stays empty.
    EXPECT_EQ(emu->launch, "");

    auto numbered = emuFrom(R"({"label":"FC","launch":"l.sh","gamelist":"","shortname":1})");
    ASSERT_TRUE(numbered);
    EXPECT_TRUE(numbered->shortname);
    EXPECT_FALSE(numbered->hidebios);
}

TEST(EmulatorEntry, LanguageVariantWins)
{
    // When label.en.lang stands beside label, its text is the one taken; the plain key serves
    // where no such variant is given.
    auto emu = emuFrom(R"({"label":"Famicom","label.en.lang":"Nintendo","launch":"l.sh","gamelist":""})");
    ASSERT_TRUE(emu);
    EXPECT_EQ(emu->label, "Nintendo");
}

TEST(AppEntry, RulesDifferFromEmulators)
{
    // An app needs a label and a launch command, but neither ROM path nor game list.
    EXPECT_FALSE(appFrom(R"({"label":"Tool"})"));
    EXPECT_FALSE(appFrom(R"({"launch":"run.sh"})"));
    auto app = appFrom(R"({"label":"Tool","launch":"run.sh","icon":"","description":"d","package":"p",
        "themecolor":"#123456","background":"bg.png"})");
    ASSERT_TRUE(app);
    EXPECT_EQ(app->launch, "/mnt/SDCARD/Apps/Tool/run.sh");
    // An empty icon becomes the app's folder with a / at its end, where an emulator keeps it
    // empty.
    EXPECT_EQ(app->icon, "/mnt/SDCARD/Apps/Tool/");
    EXPECT_EQ(app->icontop, "");
    EXPECT_EQ(app->description, "d");
    EXPECT_EQ(app->package, "p");
    // The colour is refused for its # as with emulators, and the app is admitted all the same.
    EXPECT_EQ(app->themecolor, "");
    EXPECT_EQ(app->background, "/mnt/SDCARD/Apps/Tool/bg.png");
}

TEST(EmulatorList, ByteOrderWithStableTies)
{
    sShowConfList.clear();
    EmuList list;
    // Upper case sorts before lower case by byte value: B is 0x42, Z 0x5A and b 0x62. The two
    // entries labelled B have different commands, so both stay, in the order they came.
    const char *configs[] = {R"({"label":"b","launch":"/b1","gamelist":""})",
                             R"({"label":"B","launch":"/B1","gamelist":""})",
                             R"({"label":"B","launch":"/B2","gamelist":""})",
                             R"({"label":"Z","launch":"/Z","gamelist":""})"};
    for (const char *json : configs) {
        cJSON *object = cJSON_Parse(json);
        handleEmuItemList(list, kRoot, kFolder, object);
        cJSON_Delete(object);
    }
    std::vector<std::string> launches;
    // The commands are compared, since the labels cannot tell the two B entries apart.
    for (auto &emu : list)
        launches.push_back(emu->launch);
    EXPECT_EQ(launches, (std::vector<std::string>{"/B1", "/B2", "/Z", "/b1"}));
}

// Both have an empty launch. Entries with the same command replace each other, so without an
// exception for the empty one B would push A out.
TEST(EmulatorList, LaunchListOnlyEmulatorsAreAllKept)
{
    sShowConfList.clear();
    EmuList list;
    for (const char *json : {R"({"label":"A","launchlist":[{"name":"x","launch":"x.sh"}],"gamelist":""})",
                             R"({"label":"B","launchlist":[{"name":"y","launch":"y.sh"}],"gamelist":""})"}) {
        cJSON *object = cJSON_Parse(json);
        handleEmuItemList(list, kRoot, kFolder, object);
        cJSON_Delete(object);
    }
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(CatalogueRoots, LaterRootReplacesSameAbsoluteLaunch)
{
    // Both FC entries name the same absolute command, so the one from the later root replaces the
    // first. The GB command is relative and becomes a different path under each root, so both GB
    // entries stay.
    writeConfig("/mnt/SDCARD/Emus", "FC", R"({"label":"FC","launch":"/opt/fc.sh","gamelist":""})");
    writeConfig("/mnt/UDISK/Emus", "FC", R"({"label":"FC new","launch":"/opt/fc.sh","gamelist":""})");
    writeConfig("/mnt/SDCARD/Emus", "GB", R"({"label":"GB","launch":"launch.sh","gamelist":""})");
    writeConfig("/mnt/UDISK/Emus", "GB", R"({"label":"GB","launch":"launch.sh","gamelist":""})");
    // None of these three folders gives an entry: a text that does not parse, a name with a
    // leading dot, and a folder without a config.json. They must not stop the loading of the
    // others either.
    writeConfig("/mnt/SDCARD/Emus", "Broken", "{not json");
    writeConfig("/mnt/SDCARD/Emus", ".Hidden", R"({"label":"H","launch":"/h","gamelist":""})");
    fixture::makeDir("/mnt/SDCARD/Emus/NoConfig");
    loadEmusApps();

    ASSERT_EQ(gEmuList.size(), 3u);
    // Sorted by label, FC new stands before GB, and the two equal GB labels keep the order of
    // their roots.
    EXPECT_EQ(gEmuList[0]->label, "FC new");
    EXPECT_EQ(gEmuList[0]->rootDir, "/mnt/UDISK/Emus");
    EXPECT_EQ(gEmuList[1]->launch, "/mnt/SDCARD/Emus/GB/launch.sh");
    EXPECT_EQ(gEmuList[2]->launch, "/mnt/UDISK/Emus/GB/launch.sh");
}

TEST_F(CatalogueRoots, EachListFromItsRoots)
{
    // One app left per root, so the order seen is the roots' order: the
    // built-in apps, then the card's, then the internal storage's.
    writeConfig("/usr/orvani/apps", "Files", R"({"label":"Files","launch":"/usr/bin/files"})");
    writeConfig("/usr/orvani/apps", "Zed", R"({"label":"Zed","launch":"/usr/bin/zed"})");
    writeConfig("/mnt/SDCARD/Apps", "Files", R"({"label":"My Files","launch":"/usr/bin/files"})");
    writeConfig("/mnt/UDISK/Apps", "Notes", R"({"label":"Notes","launch":"notes.sh"})");
    // The relative command gives a different path under each root, so both Arcade entries stay.
    writeConfig("/mnt/SDCARD/Best", "Arcade", R"({"label":"Arcade","launch":"a.sh","gamelist":""})");
    writeConfig("/mnt/exUDISK/Best", "Arcade", R"({"label":"Arcade 2","launch":"a.sh","gamelist":""})");
    // A port is admitted with a label and a launch command, without ROM path or game list.
    writeConfig("/mnt/SDCARD/Ports", "Doom", R"({"label":"Doom","launch":"doom.sh"})");
    // Refused because rompath comes without imgpath, which is why the emulator list is expected to
    // be empty.
    writeConfig("/mnt/UDISK/Emus", "Ignored", R"({"label":"only rompath","launch":"x","rompath":"r"})");
    loadEmusApps();

    EXPECT_TRUE(gEmuList.empty());
    ASSERT_EQ(gAppList.size(), 3u);
    // Apps keep root order, unsorted; the replacement is appended where its
    // root is.
    std::vector<std::string> labels{gAppList[0]->label, gAppList[1]->label, gAppList[2]->label};
    EXPECT_EQ(labels, (std::vector<std::string>{"Zed", "My Files", "Notes"}));
    EXPECT_EQ(gAppList[2]->launch, "/mnt/UDISK/Apps/Notes/notes.sh");
    // The surviving entry for this command is the card's, not the built-in one.
    EXPECT_EQ(gAppList[findAppIdx(gAppList, "/usr/bin/files")]->rootDir, "/mnt/SDCARD/Apps");
    EXPECT_EQ(gBestEmuList.size(), 2u);
    ASSERT_EQ(gPortList.size(), 1u);
    EXPECT_EQ(gPortList[0]->launch, "/mnt/SDCARD/Ports/Doom/doom.sh");
}

TEST_F(CatalogueRoots, ShowFileHidesOnlyItsOwnRoot)
{
    writeConfig("/mnt/SDCARD/Emus", "A", R"({"label":"A","launch":"a","gamelist":""})");
    writeConfig("/mnt/SDCARD/Emus", "B", R"({"label":"B","launch":"b","gamelist":""})");
    writeConfig("/mnt/SDCARD/Emus", "C", R"({"label":"C","launch":"c","gamelist":""})");
    // Same label as the first, but its relative command becomes another path, so it is a fourth
    // entry and not a replacement.
    writeConfig("/mnt/UDISK/Emus", "A2", R"({"label":"A","launch":"a","gamelist":""})");
    fixture::touch("/mnt/SDCARD/Emus/show.json",
                   R"([{"label":"A","show":0},{"label":"B","show":false},{"label":"C"},{"label":"C","show":0}])");
    loadEmusApps();
    ASSERT_EQ(gEmuList.size(), 4u);
    std::map<std::string, int> shown;
    // Label and root together make the key, because the label A occurs under two roots.
    for (auto &emu : gEmuList)
        shown[emu->label + "@" + emu->rootDir] = emu->show;
    EXPECT_EQ(shown["A@/mnt/SDCARD/Emus"], 0);
    EXPECT_EQ(shown["B@/mnt/SDCARD/Emus"], 1); // false is no number: ignored
    EXPECT_EQ(shown["C@/mnt/SDCARD/Emus"], 0); // the entry without "show" is skipped
    // The show file lies in the card's root and has no effect here; an entry not named by its own
    // root's file is shown.
    EXPECT_EQ(shown["A@/mnt/UDISK/Emus"], 1);
}

TEST_F(CatalogueRoots, ShowFileRoundTrip)
{
    // SetUp() has removed this folder, and the first save must find it there, so that the missing
    // file below is due to the empty list.
    fixture::makeDir("/mnt/SDCARD/Apps");
    EXPECT_EQ(saveShowConf("/mnt/SDCARD/Apps", {}), 0);
    EXPECT_FALSE(fixture::exists("/mnt/SDCARD/Apps/show.json"));

    saveShowConf("/mnt/SDCARD/Apps", {{"Notes \"x\"", false}, {"Files", true}});
    std::string text = sandbox::readFile("/mnt/SDCARD/Apps/show.json");
    // The flag is written as the number 0. It could not be written as false, which the loader
    // ignores, and the quotes in the label must be escaped for the text to parse again.
    EXPECT_NE(text.find("\t\t\"label\":\t\"Notes \\\"x\\\"\",\n\t\t\"show\":\t0"), std::string::npos) << text;
    loadShowConf("/mnt/SDCARD/Apps");
    ASSERT_EQ(sShowConfList.size(), 2u);
    EXPECT_EQ(sShowConfList[0].label, "Notes \"x\"");
    EXPECT_FALSE(sShowConfList[0].show);
    EXPECT_TRUE(sShowConfList[1].show);

    // An empty list leaves the file that is there.
    saveShowConf("/mnt/SDCARD/Apps", {});
    loadShowConf("/mnt/SDCARD/Apps");
    // Two entries and not four: a load replaces what the list held before.
    EXPECT_EQ(sShowConfList.size(), 2u);
}

// An entry matches when its launch path is the beginning of the text, so a command with arguments
// still finds its app. A text shorter than the path does not match, and -1 means that no entry
// did.
TEST(FindAppIdx, LaunchPathBeginsTheText)
{
    AppList list;
    for (const char *launch : {"/mnt/SDCARD/Apps/A/run.sh", "/mnt/SDCARD/Apps/B/run.sh"}) {
        auto app = std::make_unique<AppItem>();
        app->launch = launch;
        list.push_back(std::move(app));
    }
    EXPECT_EQ(findAppIdx(list, "/mnt/SDCARD/Apps/B/run.sh"), 1);
    EXPECT_EQ(findAppIdx(list, "/mnt/SDCARD/Apps/B/run.sh --game x"), 1);
    EXPECT_EQ(findAppIdx(list, "/mnt/SDCARD/Apps/B/run"), -1);
    EXPECT_EQ(findAppIdx(list, "/mnt/SDCARD/Apps/C/run.sh"), -1);
}

TEST_F(CatalogueRoots, RecentFileIsReadFirst)
{
    // Line two is no JSON and line four has no label; both are skipped without ending the read. In
    // line three rompath has the wrong type, which costs the value but not the entry.
    std::string lines = "{\"label\":\"G1\",\"launch\":\"/l\",\"rompath\":\"/r/g1\",\"type\":23}\n"
                        "not json\n"
                        "{\"label\":\"G2\",\"launch\":\"/l\",\"rompath\":5}\n"
                        "{\"launch\":\"/l\"}\n";
    for (int i = 0; i < 25; ++i)
        lines += "{\"label\":\"N" + std::to_string(i) + "\",\"launch\":\"/n" + std::to_string(i) + "\",\"type\":3}\n";
    fixture::touch("/mnt/SDCARD/Roms/recentlist.json", lines);
    loadEmusApps();
    // 27 lines are usable: G1, G2 and N0 to N24. The last 20 are kept, in file order, so N5 comes
    // first and N24 last.
    ASSERT_EQ(gRecentList.size(), kRecentListMax);
    EXPECT_EQ(gRecentList.front().label, "N5");
    EXPECT_EQ(gRecentList.back().label, "N24");

    // Cut before the fourth line, so G1 and G2 are the only usable entries and the limit plays no
    // part.
    fixture::touch("/mnt/SDCARD/Roms/recentlist.json", lines.substr(0, lines.find("{\"launch\"")));
    clearEmusApps();
    loadEmusApps();
    ASSERT_EQ(gRecentList.size(), 2u);
    EXPECT_EQ(gRecentList[0].type, 23);
    EXPECT_EQ(gRecentList[0].rompath, "/r/g1");
    EXPECT_EQ(gRecentList[1].label, "G2");
    EXPECT_EQ(gRecentList[1].type, 0); // whatever the line before held
    // The number given as rompath is not turned into text.
    EXPECT_EQ(gRecentList[1].rompath, "");
}

// The list holds 20 entries with the newest in front. After the loop it runs from G19 down to G0;
// G5 then moves to the front without adding to the size, and New pushes out the last, G0.
TEST(RecentList, SameGameMovesToTheFront)
{
    gRecentList.clear();
    // The command is the same for all of them, so the ROM path is what tells these games apart.
    for (int i = 0; i < 20; ++i)
        add2RecentList(("G" + std::to_string(i)).c_str(), "/l", ("/r/" + std::to_string(i)).c_str(), nullptr, 23,
                       true);
    EXPECT_EQ(add2RecentList("G5", "/l", "/r/5", nullptr, 23, true), 1);
    ASSERT_EQ(gRecentList.size(), 20u);
    EXPECT_EQ(gRecentList[0].label, "G5");
    EXPECT_EQ(gRecentList[19].label, "G0");
    add2RecentList("New", "/l", "/r/new", nullptr, 23, true);
    EXPECT_EQ(gRecentList.size(), 20u);
    EXPECT_EQ(gRecentList[19].label, "G1");
    // An app has no ROM path: its launch command tells it apart.
    add2RecentList("App", "/a", nullptr, nullptr, 3, true);
    add2RecentList("App", "/a", nullptr, nullptr, 3, true);
    EXPECT_EQ(gRecentList[0].label, "App");
    // New directly behind App shows that the second call moved the app and did not add it again.
    EXPECT_EQ(gRecentList[1].label, "New");
    // Without a label nothing can be added, and the call reports -1.
    EXPECT_EQ(add2RecentList(nullptr, "/a", nullptr, nullptr, 3, true), -1);
    // The list is global, so it is emptied again for the tests that follow.
    gRecentList.clear();
}
