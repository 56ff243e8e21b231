/*
 * Lays out and clears file trees for the library tests and reads SQLite results back as text. The
 * file helpers drop their results, so a failed setup step shows up only in later checks.
 */
#include "library_fixture.h"

#include "sandbox_support.h"

#include <ftw.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fixture {

void makeDir(const std::string &path)
{
    // "/a/b" creates "/a" and then "/a/b"; starting at 1 skips the leading slash, and folders that
    // already exist just make mkdir fail.
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0755);
}

void touch(const std::string &path, const std::string &content)
{
    sandbox::writeFile(path, content);
}

void removeTree(const std::string &path)
{
    // FTW_DEPTH visits contents before their folder, so remove() finds it empty; FTW_PHYS keeps
    // the walk from following links.
    nftw(
        path.c_str(), [](const char *p, const struct stat *, int, struct FTW *) { return remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

bool exists(const std::string &path)
{
    return sandbox::fileExists(path);
}

Rows query(const std::string &dbPath, const std::string &sql)
{
    Rows rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, so it is closed here too.
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const unsigned char *text = sqlite3_column_text(stmt, i);
                row.push_back(text ? reinterpret_cast<const char *>(text) : "<null>");
            }
            rows.push_back(row);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

EmuItem emulator(const std::string &rompath, const std::string &imgpath)
{
    EmuItem emu;
    emu.label = "Test";
    emu.launch = "/mnt/SDCARD/Emus/Test/launch.sh";
    emu.rompath = rompath;
    emu.imgpath = imgpath;
    return emu;
}

} // namespace fixture
