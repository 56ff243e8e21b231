/*
 * Checks how a folder of games becomes rows of a SQLite table, from a folder scan or from an XML
 * game list. Most tests create empty files under the Roms, Imgs and Lists trees, run
 * CreateRomDatabase through build, then read the result back with SQL through rows and column. The
 * picture lookup, initials, quick count and XML parser are also called directly, without a build
 * between. The title table and gPinyinMap are process-wide and filled before the first test, while
 * the three trees are wiped before each Builders test. A test that builds more than once deletes
 * the database file between builds, so that what it reads comes from the latest one.
 */
#include "deskui/library/model/folder_scan.h"
#include "deskui/library/model/gamelist_xml.h"
#include "deskui/library/model/picture_folder.h"
#include "deskui/library/model/pinyin_initials.h"
#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/rom_count.h"
#include "deskui/library/model/rom_database.h"
#include "library_fixture.h"
#include "sandbox_support.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

using fixture::Rows;

namespace {

const std::string kRoms = "/mnt/SDCARD/Roms/FC";
const std::string kImgs = "/mnt/SDCARD/Imgs/FC";
// The database lies inside the ROM folder itself, so wiping the Roms tree also removes it, and a
// scan of the folder must not list it as a game.
const std::string kDb = kRoms + "/FC_cache7.db";

// The game-name library's host table is read once per process, so it is
// written before any test runs.
class TitleTable : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Each line is language, game key and title, split by tabs. zelda has no ch.lang line on
        // purpose: the initials test uses it to see what happens when one language is lacking.
        fixture::touch("/var/lib/orvani-host/titledex.tsv",
                       "en.lang\tsmb\tSuper Mario Bros\nch.lang\tsmb\t\xe8\xb6\x85\xe7\xba\xa7\n"
                       "en.lang\tzelda\tThe Legend of Zelda\n");
        // Keys are Unicode code points, values a syllable with its tone digit. The first two are
        // the characters of the ch.lang title of smb, so that title gives c and j; the third is
        // the character in a file name of the initials test.
        gPinyinMap[0x8D85] = "chao1";
        gPinyinMap[0x7EA7] = "ji2";
        gPinyinMap[0x9B42] = "hun2";
    }
};
// Registering from a static initialiser puts it ahead of RUN_ALL_TESTS, which is when GoogleTest
// needs it. GoogleTest takes ownership of the object, so nothing here deletes it.
const auto *const kTitleTable = ::testing::AddGlobalTestEnvironment(new TitleTable);

class Builders : public ::testing::Test {
protected:
    // Cleaning happens before a test and not after it, so the files of the last test stay on disk.
    // The ROM folder does not exist until a test touches a file in it; links into it must
    // therefore be made after games.
    void SetUp() override
    {
        fixture::removeTree("/mnt/SDCARD/Roms");
        fixture::removeTree("/mnt/SDCARD/Imgs");
        fixture::removeTree("/mnt/SDCARD/Lists");
    }
    // A name may contain slashes: touch creates the folders on the way, so Sub/s.nes also makes
    // Sub.
    static void games(const std::string &folder, std::initializer_list<const char *> names)
    {
        for (const char *name : names)
            fixture::touch(folder + "/" + name);
    }
    // The result counts the rows at the top level. In a scan, a sub-folder counts as one and the
    // games inside it are not added.
    static int build(EmuItem &emu)
    {
        return CreateRomDatabase(&emu, nullptr, nullptr, "", "", "en.lang", nullptr);
    }
    // disp|type|ppath of every row, as a set (directory order is the file
    // system's).
    static std::set<std::string> rows(const std::string &db = kDb, const std::string &table = "FC_roms")
    {
        // Equal rows collapse into one in a set, so a duplicate does not show here; column reveals
        // it by its row count.
        std::set<std::string> out;
        for (auto &row : fixture::query(db, "SELECT disp, type, ppath FROM \"" + table + "\""))
            out.insert(row[0] + "|" + row[1] + "|" + row[2]);
        return out;
    }
    // The first argument is pasted into the SQL, so it may be an expression such as several
    // columns joined with ||. The disp value is pasted in as well and must not hold a single
    // quote.
    static std::string column(const std::string &column, const std::string &disp)
    {
        Rows found = fixture::query(kDb, "SELECT " + column + " FROM FC_roms WHERE disp = '" + disp + "'");
        // With no match or several, the text gives the number of rows, so a failed comparison
        // shows whether the row was absent or doubled.
        return found.size() == 1 ? found[0][0] : "<" + std::to_string(found.size()) + " rows>";
    }
    static std::string gameList(const std::string &games)
    {
        return "<?xml version=\"1.0\"?>\n<gameList>\n" + games + "</gameList>\n";
    }
    // Values go in unescaped: a caller that wants an ampersand or angle bracket in a name writes
    // the entity itself. An empty name still produces a name element.
    static std::string game(const std::string &path, const std::string &name, const std::string &image = "img.png")
    {
        return "  <game><path>" + path + "</path><name>" + name + "</name><image>" + image + "</image></game>\n";
    }
};

} // namespace

TEST_F(Builders, ScanRules)
{
    games(kRoms, {"a.nes", "a.sav", "b.bin", "b.cue", "c.bin", "noext", "[BIOS] x.zip", "neogeo.zip", "COPYING",
                  "license.txt", "game.db", "save.gz1", "state.svs", "other.srm", "UPPER.NES", "Sub/s.nes",
                  "Sub/Deeper/d.nes", "SavesOnly/x.sav", ".hidden/h.nes", ".dotfile.nes"});
    // Neither the linked file nor the linked folder gets a row, although both targets are listed
    // under their own names.
    symlink("a.nes", (kRoms + "/link.nes").c_str());
    symlink("Sub", (kRoms + "/LinkedSub").c_str());
    EmuItem emu = fixture::emulator(kRoms);
    // Eight files at the top plus the folder Sub make 9; s, inside Sub, is not in the number.
    EXPECT_EQ(build(emu), 9);
    // b.bin and b.cue yield a single b, while c.bin, which has no cue beside it, is listed.
    // Sub/Deeper is below the one level that is scanned, and SavesOnly gets no folder row because
    // nothing in it counts as a game.
    EXPECT_EQ(rows(), (std::set<std::string>{"a|0|.", "b|0|.", "c|0|.", "noext|0|.", "[BIOS] x|0|.", "other|0|.",
                                             "UPPER|0|.", ".dotfile|0|.", "s|0|Sub", "Sub|1|."}));
    EXPECT_EQ(column("path", "Sub"), kRoms + "/Sub");
    EXPECT_EQ(column("imgpath", "Sub"), kRoms + "/Sub/Sub.png");
    EXPECT_EQ(column("path", "s"), kRoms + "/Sub/s.nes");
    // A folder's row is written after the rows of its games, hence the higher id.
    EXPECT_GT(std::stoi(column("id", "Sub")), std::stoi(column("id", "s")));
}

TEST_F(Builders, ExtensionListAndBiosFlag)
{
    games(kRoms, {"a.nes", "UPPER.NES", "noext", "other.srm", "c.bin", "[BIOS] x.nes", "n.nesx"});
    EmuItem emu = fixture::emulator(kRoms);
    emu.extlist = {"nes"};
    emu.hidebios = true;
    build(emu);
    // The extension matches whatever its case, and a file without one passes. n.nesx passes too,
    // so the list entry need not equal the whole extension. c.bin and other.srm are dropped by the
    // list, the BIOS file by hidebios.
    EXPECT_EQ(rows(), (std::set<std::string>{"a|0|.", "UPPER|0|.", "noext|0|.", "n|0|."}));
}

TEST_F(Builders, PicturesInTheirOrder)
{
    games(kRoms, {"a.nes", "b.nes", "c.nes", "Sub/s.nes"});
    games(kImgs, {"a.jpg", "a.PNG", "a.JPG", "b.png", "b.jpg", "s.JPG", "Sub/s.png"});
    EmuItem emu = fixture::emulator(kRoms, kImgs);
    build(emu);
    // Lower-case jpg wins over upper-case PNG; the next line shows png winning over jpg.
    EXPECT_EQ(column("imgpath", "a"), kImgs + "/a.jpg");
    EXPECT_EQ(column("imgpath", "b"), kImgs + "/b.png");
    // With no picture on disk the row still gets a path, the png name.
    EXPECT_EQ(column("imgpath", "c"), kImgs + "/c.png");
    // A game in a sub-folder takes its picture from the top of the picture folder; Sub/s.png is
    // not used.
    EXPECT_EQ(column("imgpath", "s"), kImgs + "/s.JPG");

    // column expects exactly one row for a game, so the first build's file must be gone before the
    // second.
    fixture::removeTree(kDb);
    EmuItem bare = fixture::emulator(kRoms);
    build(bare);
    EXPECT_EQ(column("imgpath", "a"), "");
}

TEST_F(Builders, PictureListingAnswersAsTheFileSystem)
{
    // The slash in the last name makes dir.png a folder, so a picture's name alone does not prove
    // there is a picture.
    games(kImgs, {"a.png", "b.jpg", "c.PNG", "d.JPG", "e.Png", "G.png", "g.jpg", "both.JPG", "both.PNG",
                  "real.PNG", "\xc3\xa9.png", "\xe6\x97\xa5\xe6\x9c\xac.jpg", "x.txt", "dir.png/inside"});
    symlink("a.png", (kImgs + "/link.jpg").c_str());
    symlink("nowhere.png", (kImgs + "/real.jpg").c_str()); // dangling: real.PNG is the picture
    const PictureFolder pictures(kImgs);
    // gamePicturePath supplies the expected value, so the two lookups are held to the same answer,
    // also for an empty name, a name without a file and accented letters in the other case.
    for (const char *disp : {"a", "b", "c", "d", "e", "g", "G", "both", "link", "real", "dir", "\xc3\xa9",
                             "\xc3\x89", "\xe6\x97\xa5\xe6\x9c\xac", "x", "none", ""})
        EXPECT_EQ(pictures.pathFor(disp), gamePicturePath(kImgs, disp)) << disp;
    // real.jpg is in the folder and jpg comes before PNG, so this holds only if the link's target
    // is checked as well.
    EXPECT_EQ(pictures.pathFor("real"), kImgs + "/real.PNG");
    // G.png belongs to another name: png is preferred to jpg only among files whose case matches.
    EXPECT_EQ(pictures.pathFor("g"), kImgs + "/g.jpg");

    // A folder that cannot be listed is asked name by name; none, no path.
    EXPECT_EQ(PictureFolder(kImgs + "/missing").pathFor("a"), kImgs + "/missing/a.png");
    EXPECT_EQ(PictureFolder("").pathFor("a"), "");
}

TEST_F(Builders, RowsWrittenInBatchesKeepTheScanOrder)
{
    // More games than one batch holds, at the top and in a sub-folder.
    for (int i = 0; i < 70; ++i)
        fixture::touch(kRoms + "/top" + std::to_string(i) + ".nes");
    for (int i = 0; i < 40; ++i)
        fixture::touch(kRoms + "/Sub/in" + std::to_string(i) + ".nes");
    fixture::touch(kRoms + "/One/only.nes");
    // What the scan must write, in the order the folder lists its entries.
    std::vector<std::string> expected;
    // readdir returns entries unsorted, so the expected order is taken from the folder itself and
    // cannot be written down in advance. Names with a leading dot are skipped, which also drops
    // the . and .. entries.
    auto listed = [](const std::string &folder) {
        std::vector<std::string> names;
        DIR *dir = opendir(folder.c_str());
        while (struct dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(dir);
        return names;
    };
    for (const std::string &name : listed(kRoms)) {
        if (name == "Sub" || name == "One") {
            // The inner games go in first and their folder after them; substr takes off the four
            // characters of .nes.
            for (const std::string &inner : listed(kRoms + "/" + name))
                expected.push_back(inner.substr(0, inner.size() - 4) + "|0|" + name);
            expected.push_back(name + "|1|.");
        } else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".nes") == 0) {
            expected.push_back(name.substr(0, name.size() - 4) + "|0|.");
        }
    }
    EmuItem emu = fixture::emulator(kRoms);
    // 70 games and the two folders Sub and One; the 41 games inside the folders are not counted.
    EXPECT_EQ(build(emu), 72);
    std::vector<std::string> written;
    for (auto &row : fixture::query(kDb, "SELECT disp, type, ppath FROM FC_roms ORDER BY id"))
        written.push_back(row[0] + "|" + row[1] + "|" + row[2]);
    EXPECT_EQ(written, expected);
    // 70 + 40 + 1 games and 2 folders are 113 rows. Together with the equal lists above, a lowest
    // id of 1 and a highest of 113 prove that no id is skipped between batches.
    EXPECT_EQ(fixture::query(kDb, "SELECT min(id), max(id) FROM FC_roms")[0],
              (std::vector<std::string>{"1", "113"}));
}

TEST_F(Builders, LongNamesAreCutOnCharacterBoundaries)
{
    const std::string longName = std::string(200, 'x') + ".nes";
    // The display name holds at most 127 bytes. Here byte 127 is the first half of a two-byte
    // character, so the cut moves back to 126 and leaves no broken UTF-8.
    const std::string accented = std::string(126, 'a') + "\xc3\xa9\xc3\xa9.nes";
    games(kRoms, {longName.c_str(), accented.c_str()});
    EXPECT_EQ(gameDisplayName(longName.c_str()), std::string(127, 'x'));
    EXPECT_EQ(gameDisplayName(accented.c_str()), std::string(126, 'a'));
    // Only the last extension is removed; earlier dots belong to the name.
    EXPECT_EQ(gameDisplayName("short.name.nes"), "short.name");
    EmuItem emu = fixture::emulator(kRoms);
    build(emu);
    // Only disp is shortened. The path keeps the full file name, without which the game could not
    // be opened.
    EXPECT_EQ(column("path", std::string(127, 'x')), kRoms + "/" + longName);
}

TEST_F(Builders, InitialsFromNamesAndTheGameNameLibrary)
{
    games(kRoms, {"smb.nes", "zelda.nes", "unknown game.nes", "\xe9\xad\x82 x.nes"});
    EmuItem emu = fixture::emulator(kRoms);
    build(emu);
    // Without shortname the title table is not consulted, and all three columns come from the file
    // name.
    EXPECT_EQ(column("pinyin || '|' || cpinyin || '|' || opinyin", "smb"), "smb|smb|smb");
    EXPECT_EQ(column("pinyin", "\xe9\xad\x82 x"), "h x");

    fixture::removeTree(kDb);
    emu.shortname = true;
    build(emu);
    // With shortname, pinyin comes from the en.lang title, cpinyin from the ch.lang title and
    // opinyin still from the file name.
    EXPECT_EQ(column("pinyin || '|' || cpinyin || '|' || opinyin", "smb"), "Super Mario Bros|cj|smb");
    // With no ch.lang title, cpinyin falls back to the file name, while pinyin still uses the
    // English title.
    EXPECT_EQ(column("pinyin || '|' || cpinyin || '|' || opinyin", "zelda"), "The Legend of Zelda|zelda|zelda");
    EXPECT_EQ(column("pinyin || '|' || cpinyin || '|' || opinyin", "unknown game"),
              "unknown game|unknown game|unknown game");
}

TEST(PinyinInitials, OneBytePerCodePoint)
{
    // The map is global and keeps these entries after the test; they equal those of TitleTable, so
    // other tests see no difference.
    gPinyinMap[0x8D85] = "chao1";
    gPinyinMap[0x7EA7] = "ji2";
    EXPECT_EQ(GetPinyinInitials2("Mario Kart"), "Mario Kart");
    EXPECT_EQ(GetPinyinInitials2("\xe8\xb6\x85\xe7\xba\xa7"), "cj");
    // A character without an entry in the map becomes one space, so the text keeps one byte per
    // character.
    EXPECT_EQ(GetPinyinInitials2("\xe4\xb8\x80"), " ");
    // A cut sequence at the end gives one initial and reads no further.
    EXPECT_EQ(GetPinyinInitials2("a\xe8\xb6"), "a ");
}

TEST_F(Builders, QuickCount)
{
    games(kRoms, {"a.nes", "b.zip", "c.ZIP", "[BIOS] d.zip", "neogeo.zip", "notes.txt", "noext", "Sub/s.gba",
                  "Sub/Deeper/d.md", "Empty/readme.txt", ".hidden/h.nes"});
    // The top level gives 3 (a.nes, b.zip, c.ZIP). Sub gives s.gba, then d.md and 1 for Deeper
    // itself, and the last 1 is Sub, 7 in all. Unlike the scan, this count goes deeper than one
    // level and leaves out noext. Empty adds nothing, as it holds no game.
    EXPECT_EQ(CountNumber(kRoms.c_str(), count_filter), 3 + (1 + (1 + 1)) + 1);
    EXPECT_EQ(CountNumber("/mnt/SDCARD/Roms/none", count_filter), 0);
}

TEST_F(Builders, QuickCountEndsOnLinkCycles)
{
    games(kRoms, {"a.nes", "Sub/b.nes"});
    // Both links lead back to the ROM folder, one by absolute path and one relative to Sub.
    // Following either would never end.
    symlink(kRoms.c_str(), (kRoms + "/Sub/loop").c_str());
    symlink("..", (kRoms + "/Sub/up").c_str());
    // a.nes, b.nes and the folder Sub; the links add nothing.
    EXPECT_EQ(CountNumber(kRoms.c_str(), count_filter), 3);
}

TEST_F(Builders, XmlImport)
{
    games(kRoms, {"mario.nes", "zelda.ZIP", "turrican.pce", "readme.txt", "metroid.nes"});
    fixture::touch(kRoms + "/gamelist.xml",
                   gameList(game("./mario.nes", "Tom &amp; Jerry &lt;3&gt;", "pics/m.png") +
                            "  <game><path>readme.txt</path></game>\n" + game("zelda.ZIP", "Zelda") +
                            game("turrican.pce", "Turrican") + game("missing.nes", "Missing") +
                            game("metroid.nes", "") + game("../FC/mario.nes", "Beside") +
                            game("/mario.nes", "Rooted") + game("/mnt/SDCARD/Roms/FC/mario.nes", "Absolute")));
    EmuItem emu = fixture::emulator(kRoms);
    emu.gamelist = kRoms + "/gamelist.xml";
    // mario.nes is named by three entries and gives three rows, as entries are not merged by file.
    // Dropped are readme.txt without a name, metroid with an empty one, and missing.nes and the
    // absolute path, which lead to no file once joined.
    EXPECT_EQ(build(emu), 5);
    EXPECT_EQ(rows(), (std::set<std::string>{"Tom & Jerry <3>|0|.", "Zelda|0|.", "Turrican|0|.", "Beside|0|.",
                                             "Rooted|0|."}))
        << "every path is joined to the list's folder, also one that begins with / or steps up";
    EXPECT_EQ(column("path", "Rooted"), kRoms + "//mario.nes");
    EXPECT_EQ(column("path", "Beside"), kRoms + "/../FC/mario.nes");
    EXPECT_EQ(column("path", "Zelda"), kRoms + "/zelda.ZIP");
    // Paths are joined as text and not normalised, so the ./ stays in the column.
    EXPECT_EQ(column("path", "Tom & Jerry <3>"), kRoms + "/./mario.nes");
    EXPECT_EQ(column("imgpath", "Tom & Jerry <3>"), kRoms + "/pics/m.png");
    EXPECT_EQ(column("pinyin || cpinyin || opinyin", "Zelda"), "ZeldaZeldaZelda");
    EXPECT_EQ(emu.romsnum, 5);
}

// A game list as scrapers write it: a <provider> block and a <folder>
// beside the games, games without the media the scraper found nothing for.
// An unscraped game is listed without a picture; an element without a path
// or a name costs only itself; the games keep the list's order.
TEST_F(Builders, XmlImportOfAScrapersList)
{
    games(kRoms, {"a.nes", "b.nes", "c.nes", "d.nes", "e.nes", "f.nes", "Hacks/h.nes"});
    const std::string scraped = "    <desc>A game.</desc>\n    <rating>0.8</rating>\n";
    fixture::touch(kRoms + "/gamelist.xml",
                   "<?xml version=\"1.0\"?>\n<gameList>\n"
                   "  <provider>\n    <System>Nintendo</System>\n    <software>Scraper</software>\n"
                   "  </provider>\n" +
                       game("./a.nes", "A", "./media/a.png") +
                       "  <game>\n    <path>./b.nes</path>\n    <name>B</name>\n  </game>\n" +
                       "  <folder>\n    <path>./Hacks</path>\n    <name>Hacks</name>\n  </folder>\n" +
                       "  <game><path>./c.nes</path>" + scraped +
                       "<image>./media/c.png</image><name>C</name></game>\n" +
                       "  <game><path>./f.nes</path><image>./media/f.png</image></game>\n" +
                       "  <game><name>Pathless</name><image>./media/p.png</image></game>\n" +
                       "  <provider><software>Scraper</software></provider>\n" +
                       "  <game><path>./d.nes</path><name>D</name></game>\n" + game("./e.nes", "E", "./media/e.png") +
                       "</gameList>\n");
    EmuItem emu = fixture::emulator(kRoms);
    emu.gamelist = kRoms + "/gamelist.xml";
    // A to E. f.nes exists on disk but has no name in the list, and a successful import does not
    // add it from the folder.
    EXPECT_EQ(build(emu), 5);
    std::vector<std::string> listed;
    for (auto &row : fixture::query(kDb, "SELECT disp, imgpath FROM FC_roms ORDER BY id"))
        listed.push_back(row[0] + " " + row[1]);
    // C is complete although its name follows its image, so the order of elements within a game
    // does not matter.
    EXPECT_EQ(listed, (std::vector<std::string>{"A " + kRoms + "/./media/a.png", "B ", "C " + kRoms + "/./media/c.png",
                                                 "D ", "E " + kRoms + "/./media/e.png"}))
        << "the list's games in its order; not the folder, nor the game without a name";
    EXPECT_EQ(emu.romsnum, 5);

    std::vector<GameListEntry> entries;
    const std::string unscraped = gameList("<game><path>b.nes</path><name>B</name></game>" + game("c.nes", "C"));
    ASSERT_EQ(parseGameList(unscraped.data(), unscraped.size(), "/list", &entries), 0);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].image, "") << "no picture, rather than the list's folder";
    EXPECT_EQ(entries[1].image, "/list/img.png");
}

TEST_F(Builders, XmlWithoutGamesFallsBackToTheScan)
{
    games(kRoms, {"a.nes", "b.nes"});
    // In turn: a list whose only game has no file, text that does not parse, a different root
    // element and a list without games.
    for (const std::string &text : {gameList(game("gone.nes", "Gone")), std::string("<gameList><game>"),
                                    std::string("<other/>"), gameList("")}) {
        fixture::removeTree(kDb);
        fixture::touch(kRoms + "/gamelist.xml", text);
        EmuItem emu = fixture::emulator(kRoms);
        emu.gamelist = kRoms + "/gamelist.xml";
        EXPECT_EQ(build(emu), 3) << text; // a, b and the XML file itself
        EXPECT_EQ(rows().count("a|0|."), 1u) << text;
    }
}

TEST_F(Builders, XmlPathsAreRelativeToTheXmlFolder)
{
    games(kRoms, {"a.nes"});
    games("/mnt/SDCARD/Lists/FC", {"b.nes"});
    fixture::touch("/mnt/SDCARD/Lists/FC/list.xml", gameList(game("b.nes", "B", "../../Imgs/b.png")));
    EmuItem emu = fixture::emulator(kRoms);
    emu.gamelist = "/mnt/SDCARD/Lists/FC/list.xml";
    // a.nes is in the ROM folder but not in the list, so it is left out. The database still goes
    // to the ROM folder, which is where column reads it.
    EXPECT_EQ(build(emu), 1);
    EXPECT_EQ(column("path", "B"), "/mnt/SDCARD/Lists/FC/b.nes");
    // No such picture exists: unlike the game file, the picture is not checked before its path is
    // stored.
    EXPECT_EQ(column("imgpath", "B"), "/mnt/SDCARD/Lists/FC/../../Imgs/b.png") << "a picture is only read";
}

// RapidXml descends once per level on the library thread's stack: a deeply
// nested text is refused before parsing and the folder scan builds instead.
TEST_F(Builders, XmlNestedDeeperThanAGameListFallsBackToTheScan)
{
    games(kRoms, {"a.nes", "b.nes"});
    std::string deep;
    for (int level = 0; level < 50000; ++level)
        deep += "<g>";
    for (int level = 0; level < 50000; ++level)
        deep += "</g>";
    fixture::touch(kRoms + "/gamelist.xml", gameList(game("b.nes", "Listed") + deep));
    EmuItem emu = fixture::emulator(kRoms);
    emu.gamelist = kRoms + "/gamelist.xml";
    EXPECT_EQ(build(emu), 3) << "a, b and the XML file itself";
    EXPECT_EQ(rows().count("a|0|."), 1u);
    // This game stands before the deep part and its file exists, so its absence shows that nothing
    // is kept from a refused list.
    EXPECT_EQ(rows().count("Listed|0|."), 0u);
}

TEST(GameListText, DepthIsCountedOnTagsOnly)
{
    const std::string game = "<game><path>a.nes</path><name>A</name><image>a.png</image></game>";
    // gameList and more are two levels; the rest nest inside more.
    auto nested = [](int levels) {
        std::string text;
        // Each level carries tag characters inside quoted attributes, so a count that ignored
        // quotes would be wrong on every level.
        for (int level = 0; level < levels; ++level)
            text += "<x a='<y>' b=\"/>\">";
        for (int level = 0; level < levels; ++level)
            text += "</x>";
        return text;
    };
    // -1 stands for any failure of the parser. The runs of 200 brackets are far above the 32
    // levels allowed, so counting them as tags would turn the expected 2 into -1.
    const struct {
        std::string text;
        int games;
    } table[] = {
        {"<gameList>" + game + "</gameList>", 1},
        // Tags in comments, CDATA, declarations and attribute values, and
        // empty elements, add no level.
        {"<?xml version=\"1.0\"?><!DOCTYPE g><gameList><!-- " + std::string(200, '<') + " -->" + game +
             "<game><path>b.nes</path><name><![CDATA[" + std::string(200, '<') + "]]></name><image/></game>" +
             std::string(200, ' ') + "<e/><e/><e/></gameList>",
         2},
        {"<gameList>" + game + "<more>" + nested(30) + "</more></gameList>", 1}, // 32 levels
        {"<gameList>" + game + "<more>" + nested(31) + "</more></gameList>", -1}, // 33 levels: refused
        {"<gameList>" + game + "<more></more>" + game + "</gameList>", 2}, // an element without a path is passed over
        {"<gameList>" + game, -1}, // does not parse
    };
    for (const auto &row : table) {
        std::vector<GameListEntry> listed;
        int rc = parseGameList(row.text.data(), row.text.size(), "/list", &listed);
        EXPECT_EQ(rc == 0 ? static_cast<int>(listed.size()) : -1, row.games) << row.text.substr(0, 300);
    }
    std::vector<GameListEntry> listed;
    const std::string text = "<gameList>" + game + "</gameList>";
    // No /list folder is needed: the parser only joins texts, and whether a game file exists is
    // decided later, by the import.
    ASSERT_EQ(parseGameList(text.data(), text.size(), "/list", &listed), 0);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].rom, "/list/a.nes");
    EXPECT_EQ(listed[0].image, "/list/a.png");
}

TEST_F(Builders, WithoutDatabaseNothingIsWrittenButProgressAdvances)
{
    games(kRoms, {"a.nes", "b.nes"});
    fixture::touch(kRoms + "/gamelist.xml", gameList(game("a.nes", "A") + game("b.nes", "B")));
    EmuItem emu = fixture::emulator(kRoms);
    emu.gamelist = kRoms + "/gamelist.xml";
    // Being static, the counter can be used by a lambda without a capture. It is initialised once
    // per process, so it is set to 0 separately for repeated runs.
    static int handled;
    handled = 0;
    EXPECT_EQ(readFromXML(&emu, emu.gamelist, "FC", [](EmuItem *) { ++handled; }, nullptr), 0);
    // Progress is reported once per listed game even though no row can be written.
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(readFromFS(&emu, "FC", nullptr, nullptr), 0);
}
