#include "deskui/library/model/folder_scan.h"
#include "deskui/library/model/library_clock.h"
#include "deskui/library/model/pinyin_initials.h"
#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/text_cut.h"

#include "common/logger.h"

#include "platform/titledex.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kDisplayNameMax = 127;

// What one scan shares between its folders.
struct ScanState {
    EmuItem *emu = nullptr;
    BuildCallback onAdded = nullptr;
    sqlite3 *db = nullptr;
    sqlite3_stmt *insert = nullptr;
    int pictureDir = -1;    // the picture folder, opened once for the lookups
    int total = 0;          // rows inserted by the whole scan
    int64_t insertUs = 0;   // time spent inserting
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

bool insertRow(ScanState &scan, const std::string &disp, const std::string &path, const std::string &imgpath, int type,
               const char *ppath, const std::string &pinyin, const std::string &cpinyin, const std::string &opinyin)
{
    sqlite3_stmt *stmt = scan.insert;
    int64_t start = libraryNowUs();
    sqlite3_bind_text(stmt, 1, disp.c_str(), static_cast<int>(disp.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, path.c_str(), static_cast<int>(path.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt, 3, imgpath.c_str(), static_cast<int>(imgpath.size()), SQLITE_STATIC);
    sqlite3_bind_int(stmt, 4, type);
    sqlite3_bind_text(stmt, 5, ppath, -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 6, pinyin.c_str(), static_cast<int>(pinyin.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt, 7, cpinyin.c_str(), static_cast<int>(cpinyin.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt, 8, opinyin.c_str(), static_cast<int>(opinyin.size()), SQLITE_STATIC);
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    scan.insertUs += libraryNowUs() - start;
    if (rc != SQLITE_DONE) {
        fprintf(stderr, "db exec at %d error: %s\n", __LINE__, sqlite3_errmsg(scan.db));
        return false;
    }
    ++scan.total;
    return true;
}

void addGame(ScanState &scan, const std::string &folder, const char *name, const std::string &pictureFolder,
             const char *ppath, int &levelCount)
{
    const EmuItem &emu = *scan.emu;
    const std::string disp = gameDisplayName(name);
    const std::string path = folder + "/" + name;
    const std::string picture = gamePicturePath(pictureFolder, disp, scan.pictureDir);
    const std::string own = GetPinyinInitials2(disp.c_str());
    std::string pinyin = own;
    std::string cpinyin = own;
    if (emu.shortname) {
        // The game-name library's texts are its own; they are only read.
        const char *english = GetGameName("en.lang", disp.c_str());
        const char *chinese = GetGameName("ch.lang", disp.c_str());
        if (english)
            pinyin = GetPinyinInitials2(english);
        if (chinese)
            cpinyin = GetPinyinInitials2(chinese);
    }
    // One line per game is for a developer watching standard output; sent
    // to the system log it would cost more than the whole insert.
    if (!sToSyslog)
        oprintf("inset to db shortname %d, name %s\n", emu.shortname ? 1 : 0, disp.c_str());
    if (insertRow(scan, disp, path, picture, 0, ppath, pinyin, cpinyin, own))
        ++levelCount;
    if (scan.onAdded)
        scan.onAdded(scan.emu);
}

int handleDir(ScanState &scan, const std::string &folder, const std::string &pictureFolder, bool inSubFolder)
{
    size_t slash = folder.rfind('/');
    const std::string folderName = slash == std::string::npos ? folder : folder.substr(slash + 1);
    const char *ppath = inSubFolder ? folderName.c_str() : ".";
    int levelCount = 0;
    oprintf("handleDir start\n");
    if (DIR *dir = opendir(folder.c_str())) {
        while (struct dirent *entry = readdir(dir)) {
            unsigned char kind = entryKind(folder, entry);
            if (kind == DT_REG) {
                if (isGameFile(*scan.emu, folder, entry->d_name))
                    addGame(scan, folder, entry->d_name, pictureFolder, ppath, levelCount);
            } else if (kind == DT_DIR && !inSubFolder && entry->d_name[0] != '.') {
                const std::string sub = folder + "/" + entry->d_name;
                if (handleDir(scan, sub, pictureFolder, true) > 0) {
                    // After the sub-folder's games, so its id is higher.
                    const std::string name = entry->d_name;
                    const std::string empty;
                    if (insertRow(scan, name, sub, sub + "/" + name + ".png", 1, ".", empty, empty, empty))
                        ++levelCount;
                    if (scan.onAdded)
                        scan.onAdded(scan.emu);
                }
            }
        }
        oprintf("closedir %s %p\n", folder.c_str(), static_cast<void *>(dir));
        closedir(dir);
    }
    oprintf("handleDir end newly add %d roms, total %d roms now\n", levelCount, scan.total);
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
    for (const char *skipped : {".db", ".sav", ".svs", ".gz", ".gqs"})
        if (beginsWith(ext, skipped))
            return false;
    if (beginsWith(ext, ".bin")) {
        std::string cue = folder + "/" + std::string(name, ext - name) + ".cue";
        if (fileExists(cue)) {
            oprintf("%s exists, hide %s\n", cue.c_str(), (folder + "/" + name).c_str());
            return false;
        }
    }
    if (emu.extlist.empty())
        return true;
    for (const std::string &accepted : emu.extlist)
        if (strncasecmp(ext + 1, accepted.c_str(), accepted.size()) == 0)
            return true;
    return false;
}

std::string gameDisplayName(const char *fileName)
{
    std::string disp = fileName;
    cutUtf8(disp, kDisplayNameMax);
    size_t point = disp.rfind('.');
    if (point != std::string::npos)
        disp.resize(point);
    return disp;
}

std::string gamePicturePath(const std::string &imgpath, const std::string &disp, int imgDir)
{
    if (imgpath.empty())
        return std::string();
    const std::string base = imgpath + "/" + disp;
    for (const char *ext : {".png", ".jpg", ".PNG", ".JPG"}) {
        struct stat st;
        // Relative to the opened folder: the same answer without walking the
        // whole path again for each of thousands of games.
        bool found = imgDir >= 0 ? fstatat(imgDir, (disp + ext).c_str(), &st, 0) == 0
                                 : stat((base + ext).c_str(), &st) == 0;
        if (found)
            return base + ext;
    }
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
    ScanState scan;
    scan.emu = emu;
    scan.onAdded = onAdded;
    scan.db = db;
    const std::string sql =
        "INSERT INTO " + table + " (disp,path,imgpath,type,ppath,pinyin,cpinyin,opinyin) VALUES (?,?,?,?,?,?,?,?)";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &scan.insert, nullptr) != SQLITE_OK) {
        fprintf(stderr, "db exec at %d error: %s\n", __LINE__, sqlite3_errmsg(db));
        sqlite3_finalize(scan.insert);
        return 0;
    }
    if (!emu->imgpath.empty())
        scan.pictureDir = open(emu->imgpath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    oprintf("read from %s\n", emu->rompath.c_str());
    execLogged(db, "BEGIN TRANSACTION", __LINE__);
    int result = handleDir(scan, emu->rompath, emu->imgpath, false);
    execLogged(db, "COMMIT", __LINE__);
    sqlite3_finalize(scan.insert);
    if (scan.pictureDir >= 0)
        close(scan.pictureDir);
    oprintf("%d items added cost %ldms\n", scan.total, static_cast<long>(scan.insertUs / 1000));
    sync();
    oprintf("total cost %ldms\n", static_cast<long>(libraryNowMs() - start));
    return result;
}

std::string libraryGameName(const std::string &language, const std::string &romPath)
{
    const size_t slash = romPath.rfind('/');
    const std::string file = romPath.substr(slash == std::string::npos ? 0 : slash + 1);
    const char *name = GetGameName(language.c_str(), gameDisplayName(file.c_str()).c_str());
    return name ? name : "";
}
