/*
 * Checks the file browser below its windows: which names pass the filter, how a folder is read,
 * sorted, bounded and cached, and what happens when certain files are chosen. SetUp empties the
 * emulator list and recreates kRoot, so a test sees only the emulators and files it adds itself.
 * Emulators from addEmu widen the filter through their extension lists and own the ROM folders
 * that launching looks up. The cache test depends on kRoot holding a single entry.
 */
#include "deskui/library/dir_browser.h"
#include "deskui/library/file_action.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/file_types.h"
#include "deskui/library/model/handoff_file.h"
#include "deskui/library/model/recent_list.h"
#include "library_fixture.h"

#include "common/settings_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "sandbox_support.h"

namespace {

const std::string kRoot = "/mnt/SDCARD/browse";

std::vector<std::string> labels(const FileListing &items)
{
    std::vector<std::string> out;
    for (TextMenuItem *item : items)
        out.push_back(item->mLabel);
    return out;
}

class FileBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearEmusApps();
        fixture::removeTree(kRoot);
        fixture::makeDir(kRoot);
    }
    void TearDown() override { clearEmusApps(); }
    // The list owns the emulator through a unique_ptr, so the raw pointer returned stays good
    // while the list grows and ends with clearEmusApps().
    static EmuItem *addEmu(const std::string &rompath, std::vector<std::string> extlist)
    {
        auto emu = std::make_unique<EmuItem>(fixture::emulator(rompath));
        emu->extlist = std::move(extlist);
        gEmuList.push_back(std::move(emu));
        return gEmuList.back().get();
    }
};

TEST_F(FileBrowser, WhichFilesAreListed)
{
    // The empty extension must match nothing: with it in the list, "notes.doc" and "noextension"
    // are still refused.
    addEmu("/mnt/SDCARD/Roms/TXT", {"tx", ""});
    struct Case {
        const char *name;
        bool listed;
    } cases[] = {
        {"Zelda.GBC", true},      {"sonic.mdx", true},      {"notes.txt", true}, // "tx" begins "txt"
        {"notes.doc", false},     {"ORVANI_fw.IMG", true},  {"orvani_fw.bin", false},
        {"COPYING", true},        {"copying", false},       {"license", true},
        {"LICENSE.old", true},    {"noextension", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(file_filter(c.name, (kRoot + "/" + c.name).c_str()), c.listed) << c.name;
    // A zone file has no extension, so its full path has to be what admits it.
    EXPECT_TRUE(file_filter("Paris", "/usr/share/zoneinfo/Europe/Paris"));
    EXPECT_EQ(getFileType("Zelda.GBC"), 9);
    EXPECT_EQ(getFileType("sonic.mdx"), 10);
}

TEST_F(FileBrowser, FoldersFirstThenBytesAndParentOnlyBelowTheRoot)
{
    for (const char *file : {"b.nes", "B.nes", "a.nes", "skip.doc", ".hidden.nes"})
        fixture::touch(kRoot + "/" + file);
    // Dot names are treated differently by kind: the folder .git is left out below, while the file
    // .hidden.nes is listed.
    for (const char *folder : {"zeta", "Alpha", ".git"})
        fixture::makeDir(kRoot + "/" + folder);
    fixture::touch(kRoot + "/zeta/inner.gba");

    DirBrowser browser(file_filter);
    FileListing *root = browser.LoadDir(kRoot);
    // Byte order within the files: '.' is 46, 'B' 66 and 'a' 97, so "B.nes" precedes "a.nes". The
    // root listing has no ".." row.
    EXPECT_EQ(labels(*root), (std::vector<std::string>{"Alpha", "zeta", ".hidden.nes", "B.nes", "a.nes", "b.nes"}));
    auto *folder = dynamic_cast<FileAction *>((*root)[1]->theaction);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->type, kFileEntryFolder);
    EXPECT_EQ(folder->path, kRoot + "/zeta");

    FileListing *sub = browser.ChildDir(folder->path);
    EXPECT_EQ(labels(*sub), (std::vector<std::string>{"..", "inner.gba"}));
    EXPECT_EQ(dynamic_cast<FileAction *>((*sub)[1]->theaction)->type, kFileEntryFile);

    // Back and in again: both listings come from the cache.
    const int read = browser.foldersRead;
    // These two compare pointers, not labels: a listing read again could look the same yet be
    // another object.
    EXPECT_EQ(browser.ParentDir(), root);
    EXPECT_EQ(browser.ChildDir(folder->path), sub);
    EXPECT_EQ(browser.foldersRead, read);
    EXPECT_EQ(browser.stack, (std::vector<std::string>{kRoot, kRoot + "/zeta"}));
    browser.ParentDir();
    browser.ParentDir(); // at the root it stays there
    EXPECT_EQ(browser.stack, (std::vector<std::string>{kRoot}));
}

TEST_F(FileBrowser, InsertionPutsANewEntryBeforeAnEqualOne)
{
    FileListing items;
    auto entry = [](const char *label, int type) {
        return new TextMenuItem(label, nullptr, new FileAction(label, type), true);
    };
    additemsorted(items, entry("m", kFileEntryFile));
    additemsorted(items, entry("z", kFileEntryFolder));
    additemsorted(items, entry("a", kFileEntryFile));
    // The list is z, a, m at this point. The new "m" goes to index 2 and pushes the older one to
    // 3; as the labels are equal, only the pointer tells them apart.
    TextMenuItem *second = entry("m", kFileEntryFile);
    additemsorted(items, second);
    EXPECT_EQ(labels(items), (std::vector<std::string>{"z", "a", "m", "m"}));
    EXPECT_EQ(items[2], second);
    for (TextMenuItem *item : items)
        delete item;
}

TEST_F(FileBrowser, ListingAndCacheAreBounded)
{
    const std::string big = kRoot + "/big";
    fixture::makeDir(big);
    // The bound is only exercised while kListingMax is below this number of files.
    for (int i = 0; i < 25000; ++i) {
        int fd = open((big + "/g" + std::to_string(i) + ".nes").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // Closed at once, or the loop would run out of file descriptors long before its end.
        close(fd);
    }
    FileListing items;
    EXPECT_EQ(loaddir(items, big.c_str(), file_filter, false), kListingMax);
    for (TextMenuItem *item : items)
        delete item;

    DirBrowser browser(file_filter);
    // kRoot holds just the folder "big", so this listing adds one entry to the 3 * 15,000 below.
    browser.LoadDir(kRoot);
    for (const char *path : {"/x/one", "/x/two", "/x/three"}) {
        MenuCache listing{path, {}};
        for (int i = 0; i < 15000; ++i)
            listing.items.push_back(new TextMenuItem("f", nullptr, nullptr, false));
        // The front is the most recently used end. Dropping from the back removes kRoot (45,000
        // left), then "/x/one" (30,000 left), and there it stops.
        browser.cache.push_front(std::move(listing));
    }
    browser.clearSpace(); // 45,001 entries: the least recently used go
    std::vector<std::string> kept;
    for (const MenuCache &listing : browser.cache)
        kept.push_back(listing.path);
    EXPECT_EQ(kept, (std::vector<std::string>{"/x/three", "/x/two"}));
}

TEST_F(FileBrowser, FreeSpaceForAnUpgrade)
{
    // A card of less than 256 MiB in total counts as having no room: 255 with 200 free gives 0,
    // while 256 with 200 free gives 200.
    struct Case {
        unsigned long long totalMiB, freeMiB;
        long long usable;
    } cases[] = {{8192, 499, 499}, {8192, 500, 500}, {255, 200, 0}, {256, 200, 200}};
    for (const Case &c : cases) {
        struct statvfs fs {};
        fs.f_bsize = fs.f_frsize = 4096;
        // With 4096-byte blocks, 256 blocks make one MiB. f_bavail stays 0, so the result has to
        // come from f_bfree.
        fs.f_blocks = c.totalMiB * 256;
        fs.f_bfree = c.freeMiB * 256;
        EXPECT_EQ(usableFreeMiB(fs), c.usable) << c.totalMiB << "/" << c.freeMiB;
    }
    EXPECT_LT(499, kUpgradeFreeMiBMin);
    EXPECT_EQ(kUpgradeFreeMiBMin, 500);

    // Removed first, so the text read back can only come from this call.
    unlink("/tmp/.try_upgrade_file");
    EXPECT_EQ(tryupgrade("/mnt/SDCARD/orvani_fw.img"), 62);
    EXPECT_EQ(sandbox::readFile("/tmp/.try_upgrade_file"), "/mnt/SDCARD/orvani_fw.img");
}

TEST_F(FileBrowser, ZoneFilesOnlyFromTheZoneFolder)
{
    EXPECT_EQ(zoneNameOfFile("/usr/share/zoneinfo/Europe/Paris"), "Europe/Paris");
    // This path begins with the zone folder but climbs out of it, so comparing the beginning alone
    // is not enough.
    EXPECT_EQ(zoneNameOfFile("/usr/share/zoneinfo/../../../etc/passwd"), "");
    EXPECT_EQ(zoneNameOfFile("/usr/share/zoneinfo/Europe/Nowhere"), "");
    // A copy of the zone tree's names elsewhere is no zone file.
    fixture::touch(kRoot + "/usr/share/zoneinfo/Europe/Paris", "TZif");
    EXPECT_EQ(zoneNameOfFile((kRoot + "/usr/share/zoneinfo/Europe/Paris").c_str()), "");
}

TEST_F(FileBrowser, GameFileWithoutABuiltInLineUsesItsFoldersEmulator)
{
    ASSERT_EQ(InitKeyShm(&gShmInfo), 0);
    gRecentList.clear();
    // GB is added first and its path is the beginning of GBA's, so a plain text comparison would
    // find the wrong owner for Zelda.gba.
    addEmu("/mnt/SDCARD/Roms/GB", {"gb"});
    EmuItem *gba = addEmu("/mnt/SDCARD/Roms/GBA", {"gba"});
    gba->launch = "/mnt/SDCARD/Emus/GBA/launch.sh";
    gba->imgpath = "/mnt/SDCARD/Imgs/GBA";
    fixture::touch("/mnt/SDCARD/Roms/GBA/Zelda.gba", "rom");
    fixture::touch("/mnt/SDCARD/Other/Zelda.sfc", "rom");

    unlink(HANDOFF_FILE);
    EXPECT_EQ(launchBrowsedFile("Zelda.sfc", "/mnt/SDCARD/Other/Zelda.sfc"), -1);
    EXPECT_FALSE(sandbox::fileExists(HANDOFF_FILE)) << "no stale hand-off";

    EXPECT_EQ(launchBrowsedFile("Zelda.gba", "/mnt/SDCARD/Roms/GBA/Zelda.gba"), 62);
    EXPECT_NE(sandbox::readFile(HANDOFF_FILE).find("/mnt/SDCARD/Emus/GBA/launch.sh"), std::string::npos);
    ASSERT_FALSE(gRecentList.empty());
    EXPECT_EQ(gRecentList[0].rompath, "/mnt/SDCARD/Roms/GBA/Zelda.gba");
    EXPECT_EQ(gRecentList[0].imgpath, "/mnt/SDCARD/Imgs/GBA//Zelda.png");
    // TearDown does not empty the recent list, so the test does it itself.
    gRecentList.clear();
}

} // namespace
