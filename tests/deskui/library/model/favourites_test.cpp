/*
 * Exercises the favourites file, the recent list and the lookup of emulators by folder or launch
 * line, using real files under /mnt/SDCARD. A favourite goes through append, read, sort and
 * rewrite, and the results are compared both as parsed entries and as raw file text, because
 * member order and leftover bytes do not show after parsing. The recent list and the emulator
 * lists are globals shared by the whole test program, so the tests that fill them empty them
 * before use and again at the end.
 */
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/favourite_entries.h"
#include "deskui/library/model/item_lookup.h"
#include "deskui/library/model/recent_list.h"
#include "library_fixture.h"

#include <cstring>
#include <dirent.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "sandbox_support.h"

namespace {

// Appending and rewriting take no path, so this has to be the same file they write to; the tests
// open it directly to check the result.
const std::string kFile = "/mnt/SDCARD/Roms/favourite2.json";

// The order is left alone because appendFavourite works it out from the file. The picture path
// follows the label, so two games with different labels also differ in imgpath.
FavouriteEntry game(const std::string &label, const std::string &rompath, const std::string &launch = "/e/GBA/run.sh")
{
    FavouriteEntry entry;
    entry.label = label;
    entry.launch = launch;
    entry.type = 23;
    entry.isGame = true;
    entry.rompath = rompath;
    entry.imgpath = "/i/" + label + ".png";
    entry.hasSublabel = true;
    entry.sublabel = "GBA";
    return entry;
}

// An app sets no ROM path and is not marked as a game, which is what keeps the ROM members and the
// order out of its appended line.
FavouriteEntry app(const std::string &label)
{
    FavouriteEntry entry;
    entry.label = label;
    entry.launch = "/mnt/SDCARD/Apps/" + label + "/run.sh";
    entry.type = 3;
    entry.hasSublabel = true;
    entry.sublabel = "an app";
    return entry;
}

// Each test starts with the Roms folder in place and no favourites file, so orders and whole-file
// comparisons do not depend on the tests that ran before.
class Favourites : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture::makeDir("/mnt/SDCARD/Roms");
        unlink(kFile.c_str());
    }
    // With no file on disk a null stream goes to readFavourites, and only a stream that was really
    // opened is closed.
    std::vector<FavouriteEntry> read()
    {
        FILE *fp = fopen(kFile.c_str(), "r");
        auto entries = readFavourites(fp);
        if (fp)
            fclose(fp);
        return entries;
    }
};

// The new order is one more than the larger of two numbers: the count of readable lines and the
// largest order among them. Three lines with a largest order of 7 give 8, and one line with a
// hugely negative order gives 2, from the count. The result stops at 2147483647.
TEST_F(Favourites, AddedGameGetsTheNextOrder)
{
    struct Case {
        const char *name;
        std::string file;
        int order;
    } cases[] = {
        {"empty", "", 1},
        {"three lines, largest order 7",
         "{\"label\":\"a\",\"launch\":\"x\",\"order\":7}\n{\"label\":\"b\",\"launch\":\"x\",\"order\":2}\n"
         "{\"label\":\"c\",\"launch\":\"x\"}\n",
         8},
        {"ten lines below ten", std::string(), 11},
        {"unparsable lines do not count", "nope\n{\"label\":\"a\",\"launch\":\"x\",\"order\":1}\n{broken\n", 2},
        // Edited orders beyond an int do not overflow the next one.
        {"the largest int", "{\"label\":\"a\",\"launch\":\"x\",\"order\":2147483647}\n", 2147483647},
        {"far beyond", "{\"label\":\"a\",\"launch\":\"x\",\"order\":1e10}\n", 2147483647},
        {"very negative", "{\"label\":\"a\",\"launch\":\"x\",\"order\":-1e300}\n", 2},
    };
    // Ten lines with orders 0 to 9: the largest order alone would give 10, the line count gives
    // 11, so this case tells the two halves of the rule apart.
    for (int i = 0; i < 10; ++i)
        cases[2].file += "{\"label\":\"g" + std::to_string(i) + "\",\"launch\":\"x\",\"order\":" + std::to_string(i) +
                         "}\n";
    for (const Case &c : cases) {
        sandbox::writeFile(kFile, c.file);
        ASSERT_EQ(appendFavourite(game("New", "/r/new.gba")), 0) << c.name;
        auto entries = read();
        // back() on an empty vector is undefined, so the test has to stop here if nothing was
        // read.
        ASSERT_FALSE(entries.empty()) << c.name;
        EXPECT_TRUE(entries.back().hasOrder) << c.name;
        EXPECT_EQ(entries.back().order, c.order) << c.name;
    }
}

TEST_F(Favourites, LinesKeepTheirMemberOrder)
{
    // Adding: label, launch, type, rompath, imgpath, sublabel, order; an app
    // has no ROM members and no order.
    ASSERT_EQ(appendFavourite(game("Zelda", "/r/z.gba")), 0);
    ASSERT_EQ(appendFavourite(app("Music")), 0);
    EXPECT_EQ(sandbox::readFile(kFile),
              "{\"label\":\"Zelda\",\"launch\":\"/e/GBA/run.sh\",\"type\":23,\"rompath\":\"/r/z.gba\","
              "\"imgpath\":\"/i/Zelda.png\",\"sublabel\":\"GBA\",\"order\":1}\n"
              "{\"label\":\"Music\",\"launch\":\"/mnt/SDCARD/Apps/Music/run.sh\",\"type\":3,"
              "\"sublabel\":\"an app\"}\n");
    // A rewrite: label, launch, rompath, imgpath, sublabel, type, order.
    ASSERT_EQ(rewriteFavourites(read()), 0);
    // The rewrite numbers entries by position, counting down to 0. With two entries Zelda gets 1
    // and Music gets 0, so the app now carries an order that its appended line did not have.
    EXPECT_EQ(sandbox::readFile(kFile),
              "{\"label\":\"Zelda\",\"launch\":\"/e/GBA/run.sh\",\"rompath\":\"/r/z.gba\","
              "\"imgpath\":\"/i/Zelda.png\",\"sublabel\":\"GBA\",\"type\":23,\"order\":1}\n"
              "{\"label\":\"Music\",\"launch\":\"/mnt/SDCARD/Apps/Music/run.sh\",\"sublabel\":\"an app\","
              "\"type\":3,\"order\":0}\n");
}

// Six lines go in and four entries come out: the free text and the line without a label are
// dropped on reading.
TEST_F(Favourites, OrderRuleAndRewriteLeaveNoOldBytes)
{
    sandbox::writeFile(kFile, "{\"label\":\"app\",\"launch\":\"/a\",\"type\":3}\n"
                              "{\"label\":\"low\",\"launch\":\"/e\",\"type\":23,\"rompath\":\"/l\",\"order\":2}\n"
                              "not a line at all, and a long one so that the old file is the larger one\n"
                              "{\"label\":\"high\",\"launch\":\"/e\",\"type\":23,\"rompath\":\"/h\",\"order\":9}\n"
                              "{\"label\":\"tie\",\"launch\":\"/e\",\"type\":23,\"rompath\":\"/t\",\"order\":2}\n"
                              "{\"launch\":\"/nolabel\"}\n");
    auto entries = read();
    // The highest order comes first, so 9 leads. The two entries with order 2 keep their order in
    // the file, "low" before "tie", and the app without an order goes last.
    sortFavourites(entries);
    std::vector<std::string> labels;
    for (const auto &e : entries)
        labels.push_back(e.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"high", "low", "tie", "app"}));
    ASSERT_EQ(rewriteFavourites(entries), 0);
    auto again = read();
    ASSERT_EQ(again.size(), 4u);
    // The orders 9, 2, 2 and none become 3, 2, 1 and 0, so the sorted sequence survives the next
    // sort without ties.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(again[i].order, 3 - i);
    // The old file was longer than the new one, so exact equality also shows that no tail of the
    // old text remains.
    EXPECT_EQ(sandbox::readFile(kFile), favouritesFileText(entries));
    // Replaced through a file beside it: nothing but the favourites is left
    // in the folder.
    std::vector<std::string> names;
    if (DIR *dir = opendir("/mnt/SDCARD/Roms")) {
        while (dirent *entry = readdir(dir))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    // The fixture removes only the favourites file, so another file left in Roms by an earlier
    // test would show up here too. The tests in this file that save a recent list there delete it
    // again.
    EXPECT_EQ(names, std::vector<std::string>{"favourite2.json"});
}

// A label with control bytes is written escaped, six bytes each; the line
// is still read back whole, in both files that keep labels.
TEST_F(Favourites, LongEscapedLinesReadBackWhole)
{
    const std::string label = "Ctl" + std::string(3000, '\x01');
    ASSERT_EQ(appendFavourite(game(label, "/r/ctl.gba")), 0);
    ASSERT_EQ(appendFavourite(game("After", "/r/after.gba")), 0);
    // 3000 control bytes at six characters each make 18000 before any other text, so passing this
    // limit shows that the label really was written escaped.
    ASSERT_GT(sandbox::readFile(kFile).size(), 18000u);
    auto entries = read();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].label, label);
    // Order 2 shows that the second append read the long line as an entry; had that line been cut
    // and dropped, this game would have got 1.
    EXPECT_EQ(entries[1].order, 2);
    // The wanted ROM path stands behind the long line, so the search has to get past that line to
    // find it.
    FILE *fp = fopen(kFile.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    EXPECT_TRUE(isFavourite(fp, "/r/after.gba"));
    fclose(fp);

    const std::string recent = "/mnt/SDCARD/Roms/recentlist.json";
    gRecentList.clear();
    add2RecentList(label.c_str(), "/e", "/r/ctl.gba", "", 23, true);
    ASSERT_EQ(saveRecentList(recent.c_str()), 0);
    // Emptying the list between saving and loading leaves the file as the only place the entry can
    // come from.
    gRecentList.clear();
    loadRecentList(recent.c_str());
    ASSERT_EQ(gRecentList.size(), 1u);
    EXPECT_EQ(gRecentList[0].label, label);
    gRecentList.clear();
    unlink(recent.c_str());
}

// Identity is the ROM path together with the launch. A changed label, and with it a changed
// picture path, is still the same favourite, while one label with another ROM or another launcher
// is a different one.
TEST_F(Favourites, SameNameIsNotTheSameFavourite)
{
    EXPECT_TRUE(sameFavourite(game("Tetris", "/r/GB/t.gb"), game("Tetris", "/r/GB/t.gb")));
    EXPECT_FALSE(sameFavourite(game("Tetris", "/r/GB/t.gb"), game("Tetris", "/r/GBA/t.gba")));
    EXPECT_FALSE(sameFavourite(game("Tetris", "/r/GB/t.gb"), game("Tetris", "/r/GB/t.gb", "/e/Other/run.sh")));
    EXPECT_TRUE(sameFavourite(game("Tetris", "/r/GB/t.gb"), game("Tetris (renamed)", "/r/GB/t.gb")));
}

// Clearing reports -1 when there is no file to delete and 0 once it has deleted one.
TEST_F(Favourites, ClearDeletesTheFile)
{
    EXPECT_EQ(clearFavourites(), -1);
    ASSERT_EQ(appendFavourite(app("A")), 0);
    EXPECT_EQ(clearFavourites(), 0);
    EXPECT_FALSE(fixture::exists(kFile));
}

// Rewriting with no entries keeps a file of zero bytes, unlike clearing, which removes the file.
TEST_F(Favourites, EmptyRewriteLeavesAnEmptyFile)
{
    ASSERT_EQ(appendFavourite(app("A")), 0);
    ASSERT_EQ(rewriteFavourites({}), 0);
    EXPECT_TRUE(fixture::exists(kFile));
    EXPECT_EQ(sandbox::readFile(kFile), "");
}

TEST(RecentFile, LimitIdentityAndRoundTrip)
{
    const std::string path = "/mnt/SDCARD/Roms/recentlist.json";
    fixture::makeDir("/mnt/SDCARD/Roms");
    gRecentList.clear();
    for (int i = 0; i < 21; ++i)
        add2RecentList(("G" + std::to_string(i)).c_str(), "/e", ("/r/" + std::to_string(i)).c_str(), "", 23, true);
    // The newest entry stands first. After G0 to G20 the list runs from G20 down to G1, and G0 has
    // fallen off the end.
    ASSERT_EQ(gRecentList.size(), kRecentListMax);
    EXPECT_EQ(gRecentList.back().label, "G1") << "the 21st launch drops the oldest";
    // The same app launched again moves to the front instead of filling the
    // list; two games of the same name stay two entries.
    add2RecentList("App", "/a/run.sh", nullptr, nullptr, 3, true);
    add2RecentList("G20", "/e", "/other/20", "", 23, true);
    add2RecentList("App", "/a/run.sh", nullptr, nullptr, 3, true);
    // The three calls leave App, /other/20 and /r/20 at the front: the second App call moved the
    // existing entry up past the new G20, and the ROM path keeps the two G20 games apart.
    ASSERT_EQ(gRecentList.size(), kRecentListMax);
    EXPECT_EQ(gRecentList[0].label, "App");
    EXPECT_EQ(gRecentList[1].rompath, "/other/20");
    EXPECT_EQ(gRecentList[2].rompath, "/r/20");

    ASSERT_EQ(saveRecentList(path.c_str()), 0);
    const std::string text = sandbox::readFile(path);
    EXPECT_EQ(text.substr(0, text.find('\n')), "{\"label\":\"App\",\"launch\":\"/a/run.sh\",\"type\":3}");
    // Recent lines put rompath before launch, unlike the favourites, and a member with an empty
    // value, such as the picture path here, is left out.
    EXPECT_NE(text.find("{\"label\":\"G20\",\"rompath\":\"/other/20\",\"launch\":\"/e\",\"type\":23}\n"),
              std::string::npos);
    auto saved = gRecentList;
    gRecentList.clear();
    loadRecentList(path.c_str());
    ASSERT_EQ(gRecentList.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_TRUE(sameRecentEntry(gRecentList[i], saved[i])) << i;

    EXPECT_EQ(clearRecentList(path.c_str()), 0);
    EXPECT_TRUE(gRecentList.empty());
    EXPECT_FALSE(fixture::exists(path));
}

// A folder owns only what lies below it, so GB does not own GBA, nor itself, and an empty folder
// owns nothing. A launch match has to end at the end of the line or at a space, so run.sh does not
// match run.sh2.
TEST(ItemLookup, WholeFoldersAndWordsOnly)
{
    struct Case {
        const char *folder;
        const char *path;
        bool owns;
    } folders[] = {
        {"/mnt/SDCARD/Roms/GB", "/mnt/SDCARD/Roms/GB/t.gb", true},
        {"/mnt/SDCARD/Roms/GB", "/mnt/SDCARD/Roms/GBA/t.gba", false},
        {"/mnt/SDCARD/Roms/GB/", "/mnt/SDCARD/Roms/GB/sub/t.gb", true},
        {"/mnt/SDCARD/Roms/GB", "/mnt/SDCARD/Roms/GB", false},
        {"", "/mnt/SDCARD/Roms/GB/t.gb", false},
    };
    for (const Case &c : folders)
        EXPECT_EQ(folderOwns(c.folder, c.path), c.owns) << c.folder << " " << c.path;
    EXPECT_TRUE(launchBegins("/e/GB/run.sh", "/e/GB/run.sh"));
    EXPECT_TRUE(launchBegins("/e/GB/run.sh --fast", "/e/GB/run.sh"));
    EXPECT_FALSE(launchBegins("/e/GB/run.sh2", "/e/GB/run.sh"));
    EXPECT_FALSE(launchBegins("/e/GB/run.sh", ""));

    clearEmusApps();
    // The list owns the item through a unique_ptr, so the returned pointer stays valid while the
    // list grows, but only until clearEmusApps().
    auto add = [](EmuList &list, const char *rompath, const char *launch) {
        auto emu = std::make_unique<EmuItem>(fixture::emulator(rompath));
        emu->launch = launch;
        list.push_back(std::move(emu));
        return list.back().get();
    };
    add(gEmuList, "/mnt/SDCARD/Roms/GB", ""); // only alternative launchers
    EmuItem *gba = add(gEmuList, "/mnt/SDCARD/Roms/GBA", "/e/GBA/run.sh");
    EmuItem *best = add(gBestEmuList, "/mnt/SDCARD/Best/FC", "/b/FC/run.sh");
    EXPECT_EQ(findEmuOwningPath("/mnt/SDCARD/Roms/GBA/x.gba"), gba);
    EXPECT_EQ(findEmuOwningPath("/mnt/SDCARD/Best/FC/x.nes"), best);
    // /mnt/SDCARD/Roms/GBC begins with the text of the GB folder, yet no emulator may claim it.
    EXPECT_EQ(findEmuOwningPath("/mnt/SDCARD/Roms/GBC/x.gbc"), nullptr);
    EXPECT_EQ(findEmuByLaunch("/e/GBA/run.sh"), gba) << "an empty launch owns nothing";
    EXPECT_EQ(findEmuByLaunch("/b/FC/run.sh"), best);
    EXPECT_EQ(findEmuByLaunch("/x/run.sh"), nullptr);
    // Leaves no emulators behind for other tests; gba and best must not be used after this.
    clearEmusApps();
}

} // namespace
