#include "deskui/library/model/rom_database.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/folder_scan.h"
#include "deskui/library/model/gamelist_xml.h"
#include "deskui/library/model/library_clock.h"
#include "deskui/library/model/rom_cache_build.h"
#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/rom_count.h"
#include "deskui/library/model/rom_page_query.h"
#include "deskui/library/model/view_summary.h"

#include "common/localized_json.h"
#include "common/logger.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fileExists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

int searchCount(const std::string &path, const std::string &table, const char *sortKey,
                const std::string &search)
{
    // A search only reads: it must not leave an empty database behind that
    // would later pass for a built one.
    sqlite3 *db = nullptr;
    int rc = openRomCacheDb(path, CacheOpen::ReadOnly, &db);
    if (rc != SQLITE_OK) {
        oprintf("open db %s fail: %s\n", path.c_str(), sqlite3_errstr(rc));
        return 0;
    }
    int64_t start = libraryNowMs();
    int count = countSearchHits(db, table, sortKey, search);
    if (count < 0)
        count = 0;
    oprintf("count %d item from db cost %d ms ppath %s\n", count, static_cast<int>(libraryNowMs() - start),
            search.c_str());
    oprintf("rc is %d , close db %p\n", count, static_cast<void *>(db));
    sqlite3_close(db);
    return count;
}

sqlite3 *openForBuild(const std::string &path)
{
    sqlite3 *db = nullptr;
    int rc = openRomCacheDb(path, CacheOpen::ReadWrite, &db);
    if (rc == SQLITE_OK)
        return db;
    oprintf("open db %s fail: %s\n", path.c_str(), sqlite3_errstr(rc));
    unlink(path.c_str());
    rc = openRomCacheDb(path, CacheOpen::ReadWrite, &db);
    oprintf("open again %s : %s\n", path.c_str(), sqlite3_errstr(rc));
    return db;
}

// The letter groups of a view whose summary is not kept yet: one walk gives
// them and keeps them for the next open.
void fillLetterGroups(sqlite3 *db, const std::string &cacheName, const char *sortKey, const std::string &view,
                      bool chineseKey, std::vector<GroupItem> *groups)
{
    ViewSummary summary;
    keepViewSummary(db, cacheName, sortKey, view, &summary);
    if (summary.rows < 0) {
        computeLetterGroups(db, romTableIdentifier(cacheName), sortKey, view, chineseKey, *groups);
        return;
    }
    *groups = std::move(summary.groups);
    reportLetterGroups(*groups, chineseKey);
}

// Whether the file holds tables besides the games table and what is made
// with it (its id sequence, tables named after it): those of someone else
// must stay, so such a file is built in place.
bool holdsOtherTables(sqlite3 *db, const std::string &cacheName)
{
    int rc = SQLITE_OK;
    const std::string ours = cacheName + "_roms";
    const int others = countRows(db,
                                 "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'"
                                 " AND substr(name, 1, length(?1)) <> ?1",
                                 ours.c_str(), nullptr, &rc);
    return others != 0;
}

} // namespace

int CreateRomDatabase(EmuItem *emu, BuildCallback before, BuildCallback onAdded, const std::string &ppath,
                      const std::string &search, const std::string &language, std::vector<GroupItem> *groups)
{
    if (!emu)
        return 0;
    int64_t start = libraryNowMs();
    const std::string cacheName = romCacheName(emu->rompath);
    const std::string table = romTableIdentifier(cacheName);
    const std::string path = romCacheDbPath(*emu);
    const std::string view = ppath.empty() ? "." : ppath;
    const char *sortKey = romSortKeyColumn(*emu, language);
    const bool chineseKey = strcmp(sortKey, "cpinyin") == 0;

    if (!search.empty()) {
        int count = searchCount(path, table, sortKey, search);
        oprintf("prepare db in phase2 cost %d ms\n", static_cast<int>(libraryNowMs() - start));
        return count;
    }

    sqlite3 *db = openForBuild(path);
    int count = -1;
    // A list opening a view whose count and groups are kept reads them
    // instead of counting the table; on its first open one walk counts the
    // view and keeps them.
    ViewSummary summary;
    bool summarized = false;
    if (db) {
        int64_t countStart = libraryNowMs();
        int rc = SQLITE_OK;
        if (groups && readViewSummary(db, cacheName, sortKey, view, &summary) == SQLITE_OK) {
            summarized = true;
        } else if (groups) {
            keepViewSummary(db, cacheName, sortKey, view, &summary);
            summarized = summary.rows >= 0;
        }
        if (summarized)
            count = summary.rows;
        else
            count = countRows(db, "SELECT count(*) FROM " + table + " WHERE ppath = ?", view.c_str(), nullptr, &rc);
        if (count < 0 && isBrokenDatabase(rc)) {
            // Something that is no database (or a damaged one) sits in its
            // place: no statement could ever succeed on it, so make room for
            // a new one instead of showing an empty list for ever.
            oprintf("db %s is not a database (%s), delete it\n", path.c_str(), sqlite3_errstr(rc));
            sqlite3_close(db);
            unlink(path.c_str());
            db = openForBuild(path);
        }
        oprintf("count %d item from db cost %d ms ppath %s\n", count < 0 ? 0 : count,
                static_cast<int>(libraryNowMs() - countStart), view.c_str());
    }

    if (db && count >= 1) {
        if (groups && summarized) {
            *groups = std::move(summary.groups);
            reportLetterGroups(*groups, chineseKey);
        } else if (groups) {
            // The list pages and counts its groups on this index; a database
            // built before it existed gets it on its first open.
            ensureRomPageIndex(db, cacheName, sortKey);
            fillLetterGroups(db, cacheName, sortKey, view, chineseKey, groups);
        }
        oprintf("rc is %d , close db %p\n", count, static_cast<void *>(db));
        sqlite3_close(db);
        oprintf("prepare db in phase2 cost %d ms\n", static_cast<int>(libraryNowMs() - start));
        return count;
    }

    if (before)
        before(emu);
    // Built beside the cache and renamed over it, the page index made before
    // it takes the name; in place when the file holds tables of others or
    // no file can be made beside it.
    sqlite3 *build = db && !holdsOtherTables(db, cacheName) ? openRomCacheBuild(path) : nullptr;
    sqlite3 *target = build ? build : db;
    int result = readFromXML(emu, emu->gamelist, cacheName, onAdded, target);
    if (result < 1)
        result = readFromFS(emu, cacheName, onAdded, target);
    if (target)
        ensureRomPageIndex(target, cacheName, sortKey);
    if (build) {
        sqlite3_close(db);
        installRomCacheBuild(build, path);
        db = openForBuild(path);
    }
    if (groups) {
        if (db)
            fillLetterGroups(db, cacheName, sortKey, view, chineseKey, groups);
        else
            groups->clear();
    }
    if (db) {
        oprintf("rc is %d , close db %p\n", result, static_cast<void *>(db));
        emu->romsnum = countGames(db, table);
        sqlite3_close(db);
    }
    oprintf("prepare db in phase2 cost %d ms\n", static_cast<int>(libraryNowMs() - start));
    return result;
}

int prepare_rom_browser_menu_thread(void *arg)
{
    PrepareRomBrowserData *data = static_cast<PrepareRomBrowserData *>(arg);
    if (data && data->emu && data->list) {
        const std::string cacheName = romCacheName(data->emu->rompath);
        int count = CreateRomDatabase(data->emu, before_db_created, on_item_added_to_db, data->ppath, data->search,
                                      getSystemLanguage(), data->list->letterGroups());
        data->list->setRowCount(count);
        oprintf("create_rom_browser_menu %p, ppath %s, search %s, num %d\n", static_cast<void *>(data->list),
                data->ppath.c_str(), data->search.c_str(), count);
        const std::string path = romCacheDbPath(*data->emu);
        data->list->prepareDB(path.c_str(), cacheName.c_str(), data->ppath.empty() ? "." : data->ppath.c_str());
    }
    sScanning = false;
    return 0;
}

int read_roms_num(EmuList &list)
{
    oprintf("emulist size = %d\n", static_cast<int>(list.size()));
    for (auto &emu : list) {
        const std::string path = romCacheDbPath(*emu);
        const std::string cacheName = romCacheName(emu->rompath);
        int count = 0;
        if (fileExists(path)) {
            sqlite3 *db = nullptr;
            if (openRomCacheDb(path, CacheOpen::ReadOnly, &db) == SQLITE_OK) {
                oprintf("db: %s\n", path.c_str());
                count = countGames(db, romTableIdentifier(cacheName));
                sqlite3_close(db);
            }
        }
        emu->romsnum = count;
        oprintf("%s romsnum = %d\n", cacheName.c_str(), count);
    }
    return 0;
}

int prepare_job(void *)
{
    sync();
    read_roms_num(gEmuList);
    read_roms_num(gBestEmuList);
    sScanning = false;
    return 0;
}

int CheckEmuDBs()
{
    std::vector<int> needs;
    needs.reserve(gEmuList.size());
    int total = 0;
    for (auto &emu : gEmuList) {
        int need = fileExists(romCacheDbPath(*emu)) ? 0 : CountNumber(emu->rompath.c_str(), count_filter);
        if (need < 0)
            need = 0;
        needs.push_back(need);
        total += need;
    }
    sTotalCount = total;
    const std::string language = getSystemLanguage();
    for (size_t i = 0; i < gEmuList.size(); ++i) {
        if (needs[i] == 0)
            continue;
        EmuItem *emu = gEmuList[i].get();
        int added = CreateRomDatabase(emu, nullptr, on_item_added_to_db, ".", "", language, nullptr);
        oprintf("db %s %d items\n", emu->rompath.c_str(), added);
    }
    sTotalCount = 0;
    return total;
}

int check_emu_dbs_thread(void *)
{
    int result = CheckEmuDBs();
    sScanning = false;
    return result;
}
