/*
 * Reads a range of rows from a rom table and puts them, as ready list items, into a cache shared
 * with the list. work() holds the connection lock throughout, skips the leading rows already
 * cached and leaves the rest to fetch(). The cache lock is always taken inside the connection lock
 * and held only briefly, so the cache stays usable while the query runs. notify() then asks for a
 * redraw.
 */
#include "deskui/library/db_cache_worker.h"
#include "deskui/library/emu_action.h"
#include "deskui/library/model/favourites_file.h"
#include "deskui/library/model/folder_scan.h"
#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/rom_page_query.h"

#include "deskui/shell/command_codes.h"
#include "deskui/shell/theme.h"

#include "common/localized_json.h"
#include "common/logger.h"
#include "platform/titledex.h"

// The cast matters: deleting through a void pointer would not run the destructor, so only entries
// put in as CachedItem may come here.
void release_textmenuitem(void *entry)
{
    delete static_cast<CachedItem *>(entry);
}

void release_imgpath(void *entry)
{
    delete static_cast<CachedImage *>(entry);
}

// Writer and reader must form the same key. Prefix "a", search "b" and row 12 give "a_b_12";
// without a search it is "a__12".
std::string dbCacheKey(const std::string &keyPrefix, const std::string &search, int row)
{
    return keyPrefix + "_" + search + "_" + std::to_string(row);
}

DBCacheWorker::DBCacheWorker(const DBCacheTarget &target, std::string tableName, std::string keyPrefix,
                             std::string ppath, std::string search, int first, int rows, int kind, int total)
    : mTarget(target), mTableName(std::move(tableName)), mKeyPrefix(std::move(keyPrefix)), mPpath(std::move(ppath)),
      mSearch(std::move(search)), mFirst(first), mRows(rows), mKind(kind), mTotal(total)
{
}

// Stops at the first gap, so cached rows behind it are fetched again. With first 20 and 10 rows,
// of which 20 to 22 are cached, it returns 23; with all cached it returns 30, which work() takes
// as nothing to do.
int DBCacheWorker::firstUncachedRow()
{
    std::lock_guard<std::mutex> guard(*mTarget.cacheLock);
    int i = 0;
    while (i < mRows && mTarget.itemCache->get(dbCacheKey(mKeyPrefix, mSearch, mFirst + i)))
        ++i;
    return mFirst + i;
}

void DBCacheWorker::work()
{
    std::lock_guard<std::mutex> connection(mTarget.connection->lock);
    sqlite3 *db = mTarget.connection->db;
    if (!db || mRows < 1)
        return;
    int offset = firstUncachedRow();
    if (offset >= mFirst + mRows)
        return;
    fetch(db, offset, mFirst + mRows - offset);
}

void DBCacheWorker::fetch(sqlite3 *db, int offset, int rows)
{
    const EmuItem *emu = mTarget.emu;
    std::string language = getSystemLanguage();
    if (language.empty())
        language = "en.lang";
    const char *sortKey = romSortKeyColumn(*emu, language);
    queriedOffset = offset;
    queriedRows = rows;
    RomPage page;
    prepareRomPage(db, romTableIdentifier(mTableName), sortKey, mPpath, mSearch, offset, rows, mTotal, &page);
    sqlite3_stmt *stmt = page.stmt;
    if (!stmt) {
        oprintf("get item %d, exec fail : %s\n", offset, sqlite3_errmsg(db));
        return;
    }
    // Opened once for the whole range rather than per row; the "e" flag keeps the descriptor from
    // being inherited by programs started later.
    FILE *favourites = fopen(FAVOURITES_FILE, "re");
    for (int i = 0; i < rows; ++i) {
        // A reversed page delivers its last row first: with offset 23 and 7 rows, the first step
        // is row 29 and the last is row 23.
        const int row = page.reversed ? offset + rows - 1 - i : offset + i;
        int rc = sqlite3_step(stmt);
        // Leaves the loop instead of returning, so the favourites file is still closed and
        // finishRomPage() still runs.
        if (rc != SQLITE_ROW) {
            oprintf("get item %d, db step return %d\n", row, rc);
            break;
        }
        // A skipped record still uses up its row number, so the rows after it keep their places.
        if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT || sqlite3_column_type(stmt, 1) != SQLITE_TEXT ||
            sqlite3_column_type(stmt, 4) != SQLITE_TEXT || sqlite3_column_type(stmt, 3) != SQLITE_INTEGER)
            continue;
        // Copies the text at once, because SQLite's pointer does not survive the next step.
        auto text = [stmt](int column) {
            const unsigned char *value = sqlite3_column_text(stmt, column);
            return std::string(value ? reinterpret_cast<const char *>(value) : "");
        };
        const std::string disp = text(0), path = text(1), ppath = text(4), key = text(5), opinyin = text(6);
        const std::string imgpath = sqlite3_column_type(stmt, 2) == SQLITE_TEXT ? text(2) : "";
        const int type = sqlite3_column_int(stmt, 3);
        std::string name = disp;
        // Only the shown name is replaced; mFileName keeps the name from the table.
        if (emu->shortname) {
            const std::string game = libraryGameName(language, path);
            if (!game.empty())
                name = game;
        }
        // The skin's icons belong to the theme; the list drops its rows when
        // the theme changes, so no row outlives the icon it points to.
        OrvaniSurface *icon = type != 0 ? icon_folder : mSearch.empty() ? icon_game : nullptr;
        auto item = std::make_shared<TextMenuItem>(name.c_str(), icon, nullptr, true);
        EmuAction *action = new EmuAction(emu, name, path, imgpath, mKind, type == 0, type, -1);
        if (type != 0)
            action->folder = disp;
        item->theaction = action;
        // Type 0 is a game and anything else a folder. The emulator label is set on each game but
        // shown only in search results.
        if (type == 0) {
            item->mSubLabel = emu->label;
            item->mHasSubLabel = !mSearch.empty();
            item->mFavourite = isFavourite(favourites, path.c_str());
        }
        item->mPinyin = key;
        item->mFileName = disp;
        item->mOriginalPinyin = opinyin;
        const std::string cacheKey = dbCacheKey(mKeyPrefix, mSearch, row);
        oprintf("put %s to cache , type=%d, path =%s, py=%s\n", cacheKey.c_str(), type, path.c_str(), key.c_str());
        // Held to the end of the iteration, so a row and its picture path enter the caches under
        // one lock.
        std::lock_guard<std::mutex> guard(*mTarget.cacheLock);
        mTarget.itemCache->put(cacheKey, new CachedItem(std::move(item)));
        if (!imgpath.empty())
            mTarget.imageCache->put(cacheKey, new CachedImage(std::make_shared<std::string>(imgpath)));
    }
    if (favourites)
        fclose(favourites);
    finishRomPage(db, &page);
}

void DBCacheWorker::notify()
{
    postCommandEvent(CODE_REDRAW);
}
