/*
 * Walks an emulator's ROM folder and queues one database row per game, with its shown name,
 * picture path and initials. readFromFS prepares the table, the inserter and the picture lookup,
 * then runs handleDir inside a transaction; handleDir filters regular files through isGameFile,
 * passes them to addGame and calls itself for sub-folders. Both levels share one ScanState, so
 * their rows go through a single inserter. The name from gameDisplayName is also the key for
 * pictures and for the game-name library.
 */
#include "deskui/library/model/folder_scan.h"
#include "deskui/library/model/library_clock.h"
#include "deskui/library/model/picture_folder.h"
#include "deskui/library/model/pinyin_initials.h"
#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/rom_row_inserter.h"

#include "common/logger.h"
#include "common/text_cut.h"

#include "platform/titledex.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kDisplayNameMax = 127;

// What one scan shares between its folders.
struct ScanState {
    EmuItem *emu = nullptr;
    BuildCallback onAdded = nullptr;
    RomRowInserter *rows = nullptr;
    const PictureFolder *pictures = nullptr;
};

bool fileExists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The entry's kind as the directory reports it; file systems that do not
// report kinds are asked without following links.
unsigned char entryKind(const std::string &folder, const struct dirent *entry)
{
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type;
    struct stat st;
    std::string path = folder + "/" + entry->d_name;
    // lstat reports a link as a link, just as d_type does, so handleDir passes over links
    // whichever way the kind was found.
    if (lstat(path.c_str(), &st) != 0)
        return DT_UNKNOWN;
    if (S_ISREG(st.st_mode))
        return DT_REG;
    if (S_ISDIR(st.st_mode))
        return DT_DIR;
    if (S_ISLNK(st.st_mode))
        return DT_LNK;
    return DT_UNKNOWN;
}

bool beginsWith(const char *text, const char *prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// The game's row is queued; it counts for its level once inserted.
void addGame(ScanState &scan, const std::string &folder, const char *name, const char *ppath, int &levelCount)
{
    const EmuItem &emu = *scan.emu;
    RomRow &row = scan.rows->nextRow();
    row.disp = gameDisplayName(name);
    row.path.assign(folder).append("/").append(name);
    scan.pictures->pathFor(row.disp, &row.imgpath);
    row.type = 0;
    row.ppath.assign(ppath);
    row.opinyin = GetPinyinInitials2(row.disp.c_str());
    // The initials of the file name stand in for both languages until the library gives a name;
    // opinyin keeps them in either case.
    row.pinyin = row.opinyin;
    row.cpinyin = row.opinyin;
    if (emu.shortname) {
        // The game-name library's texts are its own; they are only read.
        const char *english = GetGameName("en.lang", row.disp.c_str());
        const char *chinese = GetGameName("ch.lang", row.disp.c_str());
        if (english)
            row.pinyin = GetPinyinInitials2(english);
        if (chinese)
            row.cpinyin = GetPinyinInitials2(chinese);
    }
    // One line per game is for a developer watching standard output; sent
    // to the system log it would cost more than the whole insert.
    if (!sToSyslog)
        oprintf("inset to db shortname %d, name %s\n", emu.shortname ? 1 : 0, row.disp.c_str());
    // Only the address of the count is handed over, so levelCount must stay alive until the row is
    // flushed; handleDir flushes before it returns.
    scan.rows->queueRow(&levelCount);
    if (scan.onAdded)
        scan.onAdded(scan.emu);
}

// Returns the rows of this level alone: three games beside a sub-folder of five give 4, the folder
// row being the fourth. inSubFolder stops the descent after one level. A folder that cannot be
// opened gives 0.
int handleDir(ScanState &scan, const std::string &folder, bool inSubFolder)
{
    size_t slash = folder.rfind('/');
    const std::string folderName = slash == std::string::npos ? folder : folder.substr(slash + 1);
    // Points into folderName, which lives until the end of the call. Games in /roms/FC/Hacks get
    // "Hacks", those in the ROM folder itself get ".".
    const char *ppath = inSubFolder ? folderName.c_str() : ".";
    int levelCount = 0;
    oprintf("handleDir start\n");
    if (DIR *dir = opendir(folder.c_str())) {
        while (struct dirent *entry = readdir(dir)) {
            unsigned char kind = entryKind(folder, entry);
            if (kind == DT_REG) {
                if (isGameFile(*scan.emu, folder, entry->d_name))
                    addGame(scan, folder, entry->d_name, ppath, levelCount);
            } else if (kind == DT_DIR && !inSubFolder && entry->d_name[0] != '.') {
                // Names with a leading point never get here, which also keeps "." and ".." from
                // being scanned as sub-folders.
                const std::string sub = folder + "/" + entry->d_name;
                if (handleDir(scan, sub, true) > 0) {
                    // After the sub-folder's games, so its id is higher.
                    RomRow &row = scan.rows->nextRow();
                    // entry is still valid after the inner scan, since that read from a directory
                    // stream of its own.
                    row.disp.assign(entry->d_name);
                    row.path.assign(sub);
                    row.imgpath.assign(sub).append("/").append(entry->d_name).append(".png");
                    row.type = 1;
                    row.ppath.assign(".");
                    row.pinyin.clear();
                    row.cpinyin.clear();
                    row.opinyin.clear();
                    scan.rows->queueRow(&levelCount);
                    if (scan.onAdded)
                        scan.onAdded(scan.emu);
                }
            }
        }
        oprintf("closedir %s %p\n", folder.c_str(), static_cast<void *>(dir));
        closedir(dir);
    }
    // This level's count is the rows inserted, so the queued ones go in now.
    scan.rows->flush();
    oprintf("handleDir end newly add %d roms, total %d roms now\n", levelCount, scan.rows->inserted());
    return levelCount;
}

} // namespace

bool isGameFile(const EmuItem &emu, const std::string &folder, const char *name)
{
    if (emu.hidebios && beginsWith(name, "[BIOS]"))
        return false;
    if (beginsWith(name, "neogeo.zip") || beginsWith(name, "gngeo_data.zip") || beginsWith(name, "COPYING") ||
        strncasecmp(name, "LICENSE", 7) == 0)
        return false;
    const char *ext = strrchr(name, '.');
    if (!ext)
        return true;
    // A case-sensitive prefix match: ".db" also drops ".dbf", while ".DB" goes on to the later
    // tests.
    for (const char *skipped : {".db", ".sav", ".svs", ".gz", ".gqs"})
        if (beginsWith(ext, skipped))
            return false;
    // With Game.cue beside it, Game.bin is hidden, so the disc is not listed twice; without one it
    // goes on to the extension test.
    if (beginsWith(ext, ".bin")) {
        std::string cue = folder + "/" + std::string(name, ext - name) + ".cue";
        if (fileExists(cue)) {
            oprintf("%s exists, hide %s\n", cue.c_str(), (folder + "/" + name).c_str());
            return false;
        }
    }
    if (emu.extlist.empty())
        return true;
    // A prefix match without regard to case: "gb" accepts .gb, .GBC and .gba. ext + 1 steps over
    // the point, which extlist does not hold.
    for (const std::string &accepted : emu.extlist)
        if (strncasecmp(ext + 1, accepted.c_str(), accepted.size()) == 0)
            return true;
    return false;
}

std::string gameDisplayName(const char *fileName)
{
    std::string disp = fileName;
    // The cut comes before the search for the point: 125 bytes plus ".nes" are cut to end in ".n",
    // and the 125 bytes remain. Without a point in what is left, all of it is kept.
    cutUtf8(disp, kDisplayNameMax);
    size_t point = disp.rfind('.');
    if (point != std::string::npos)
        disp.resize(point);
    return disp;
}

std::string gamePicturePath(const std::string &imgpath, const std::string &disp)
{
    if (imgpath.empty())
        return std::string();
    const std::string base = imgpath + "/" + disp;
    for (const char *ext : {".png", ".jpg", ".PNG", ".JPG"})
        if (fileExists(base + ext))
            return base + ext;
    return base + ".png";
}

int readFromFS(EmuItem *emu, const std::string &cacheName, BuildCallback onAdded, sqlite3 *db)
{
    if (!db || !emu) {
        oprintf("readFromFS nil db\n");
        return 0;
    }
    int64_t start = libraryNowMs();
    const std::string table = romTableIdentifier(cacheName);
    recreateRomTable(db, table);
    RomRowInserter rows(db, table);
    if (!rows.prepared())
        return 0;
    // Files in sub-folders look in the same picture folder as the top level.
    const PictureFolder pictures(emu->imgpath);
    ScanState scan;
    scan.emu = emu;
    scan.onAdded = onAdded;
    scan.rows = &rows;
    scan.pictures = &pictures;
    oprintf("read from %s\n", emu->rompath.c_str());
    // One transaction spares SQLite a commit per insert. handleDir flushes before it returns, so
    // no row is still queued at COMMIT.
    execLogged(db, "BEGIN TRANSACTION", __LINE__);
    int result = handleDir(scan, emu->rompath, false);
    execLogged(db, "COMMIT", __LINE__);
    oprintf("%d items added cost %ldms\n", rows.inserted(), static_cast<long>(rows.insertUs() / 1000));
    sync();
    oprintf("total cost %ldms\n", static_cast<long>(libraryNowMs() - start));
    return result;
}

std::string libraryGameName(const std::string &language, const std::string &romPath)
{
    const size_t slash = romPath.rfind('/');
    // "/roms/FC/Mario.nes" becomes "Mario.nes" here and is looked up as "Mario"; a path without a
    // slash is taken whole.
    const std::string file = romPath.substr(slash == std::string::npos ? 0 : slash + 1);
    const char *name = GetGameName(language.c_str(), gameDisplayName(file.c_str()).c_str());
    return name ? name : "";
}
