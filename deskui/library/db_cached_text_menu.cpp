/*
 * Shows the games of one ROM folder, or of a search, from a SQLite table without loading the whole
 * table. The user-interface thread reads rows from two caches, and page jobs on a worker thread
 * fill them, so a row can be missing until its job has run. Cursor moves queue the rows around the
 * new position, and the letter groups turn L2 and R2 into jumps. The connection has one lock, the
 * caches and pins another. Whatever changes the view's rows must set mCount and empty the caches
 * before it queues a page, because jobs copy the count.
 */
#include "deskui/library/db_cached_text_menu.h"
#include "deskui/library/emu_action.h"
#include "deskui/library/model/favourites_file.h"
#include "deskui/library/model/library_flags.h"
#include "deskui/library/model/library_job.h"
#include "deskui/library/model/recent_list.h"
#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/rom_cache_files.h"
#include "deskui/library/model/rom_page_query.h"
#include "deskui/library/model/rom_win_idx.h"
#include "deskui/library/model/scan_progress.h"
#include "deskui/library/model/view_summary.h"
#include "deskui/library/scanning_screen.h"
#include "deskui/shell/toast.h"

#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/notify_window.h"
#include "deskui/shell/window.h"

#include "common/localized_json.h"
#include "common/logger.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFolderToastString = 204;
constexpr int kDeleteFailedText = 43; // "Error"
constexpr int kOkText = 46;
constexpr size_t kMaxPinned = 512;

// The upper-cased first character of a sort key, as the letter groups
// store it (only ASCII letters change case).
std::string groupLetterOf(const std::string &key)
{
    // The empty letter stands for a row without a sort key; both group jumps treat it separately.
    if (key.empty())
        return "";
    // The lead byte of a UTF-8 character gives its length, so a character is never cut: 0xE4
    // starts a three-byte character, and all three bytes form the group letter.
    size_t length = 1;
    unsigned char lead = key[0];
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    std::string letter = key.substr(0, length);
    if (letter.size() == 1 && letter[0] >= 'a' && letter[0] <= 'z')
        letter[0] = static_cast<char>(letter[0] - 'a' + 'A');
    return letter;
}

// The index, the counts and the search must all use this same column, which depends on the system
// language. An unset language counts as English.
std::string sortKeyOf(const EmuItem &emu)
{
    std::string language = getSystemLanguage();
    return romSortKeyColumn(emu, language.empty() ? "en.lang" : language);
}

// Resolves links and ".." and needs an existing path; the empty string on failure makes
// insideRomFolder refuse.
std::string canonicalFolder(const std::string &path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// Only a file directly or deeper inside the emulator's ROM folder is ever
// deleted; a path that leads elsewhere (through "..", links or a row that
// names a foreign file) is left alone.
bool insideRomFolder(const std::string &romFolder, const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    const std::string name = path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return false;
    const std::string root = canonicalFolder(romFolder);
    // Only the folder is resolved, not the file name. A link lying in the ROM folder is therefore
    // judged by its own place, and unlink removes the link rather than its target.
    const std::string folder = canonicalFolder(path.substr(0, slash));
    if (root.empty() || folder.empty())
        return false;
    // The added slash keeps sibling folders apart: with root /roms/GB, the folder /roms/GB/rpg
    // passes and /roms/GBA does not.
    if (folder != root && folder.compare(0, root.size() + 1, root + "/") != 0)
        return false;
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

} // namespace

// Opens no database; rows arrive only after prepareDB. The emulator is kept as a pointer and
// handed to the jobs, so it must outlive the list.
DBCachedTextMenu::DBCachedTextMenu(const char *keyPrefix, EmuItem *emu, int winType, const std::string &search,
                                   const char *focusBg, const char *normalBg)
    : TextMenuDrawer(focusBg, normalBg, kRows, 8), mWorker(new BGWorkThread(kMaxJobs)),
      mItemCache(release_textmenuitem, kCacheCapacity), mImageCache(release_imgpath, kCacheCapacity),
      mWinType(winType), mKeyPrefix(keyPrefix ? keyPrefix : ""), mEmu(emu)
{
    mSearchStr = search;
}

// Jobs hold pointers to this object's connection, caches and lock, so the worker has to be gone
// before any of them is torn down.
DBCachedTextMenu::~DBCachedTextMenu()
{
    // The running job completes and the queued ones go before the
    // connection closes under them.
    delete mWorker;
    mWorker = nullptr;
    {
        std::lock_guard<std::mutex> guard(mConnection.lock);
        if (mConnection.db)
            sqlite3_close(mConnection.db);
        mConnection.db = nullptr;
    }
    mPinned.clear();
    clearCaches();
}

// Opens the table for one folder and queues its first page. Returns 0 or the SQLite error; after
// an error the connection stays null and the list shows no new rows. The lock is held throughout,
// so a running query ends before its connection is closed.
int DBCachedTextMenu::prepareDB(const char *dbPath, const char *tableName, const char *ppath)
{
    std::lock_guard<std::mutex> guard(mConnection.lock);
    if (mConnection.db) {
        sqlite3_close(mConnection.db);
        mConnection.db = nullptr;
    }
    sqlite3 *db = nullptr;
    int rc = openRomCacheDb(dbPath, CacheOpen::ReadWrite, &db);
    if (rc != SQLITE_OK) {
        oprintf("open db %s fail, db is %p\n", dbPath, static_cast<void *>(db));
        return rc;
    }
    mDbPath = dbPath;
    mTableName = tableName;
    // The top folder is stored as ".", so an empty path is translated.
    mPpath = ppath && *ppath ? ppath : ".";
    ensureRomPageIndex(db, mTableName, sortKeyOf(*mEmu).c_str());
    mConnection.db = db;
    // After a build the open step reports the rows the build added, which
    // is not the row count of a sub-folder view; the pages (read from either
    // end) need the view's own count. Its letter groups add up to exactly
    // that; a search count is the view's already.
    if (mSearchStr.empty()) {
        int count = 0;
        for (const GroupItem &group : mGroups)
            count += group.count;
        int countRc = SQLITE_OK;
        // Without groups the rows are counted by query. The Locked form is required because this
        // thread already holds the lock, which is not recursive.
        if (mGroups.empty())
            count = countViewLocked(&countRc);
        // A failed count is -1 and leaves the earlier value in place.
        if (count >= 0)
            mCount = count;
    }
    // Queued last because the job copies mCount; it can query only once this method has released
    // the lock.
    mWorker->addWorker(makeJob(0, kRows));
    return 0;
}

DBCacheWorker *DBCachedTextMenu::makeJob(int first, int rows)
{
    DBCacheTarget target{&mConnection, &mItemCache, &mImageCache, &mCacheLock, mEmu};
    return new DBCacheWorker(target, mTableName, mKeyPrefix, mPpath, mSearchStr, first, rows, mWinType, mCount);
}

void DBCachedTextMenu::queuePage(int first, int rows)
{
    // The job itself does nothing without a database. The table's name is
    // no sign of one: a ROM folder that ends in "/" names the table "_roms".
    if (!mEmu)
        return;
    mWorker->addWorker(makeJob(first, rows));
}

// Asks for rows from the cursor downwards, cut at the end of the view. If kRows were 8, cursor 95
// of 100 rows would ask for the five rows 95 to 99.
void DBCachedTextMenu::queueForwardWindow()
{
    queuePage(mCurrPos, mCount - mCurrPos < kRows ? mCount - mCurrPos : kRows);
}

// Asks for the rows that end at the cursor. If kRows were 8, cursor 20 would ask for 13 to 20, and
// cursor 5 for 0 to 5.
void DBCachedTextMenu::queueBackwardWindow()
{
    if (mCurrPos - (kRows - 1) < 0)
        queuePage(0, mCurrPos + 1);
    else
        queuePage(mCurrPos - (kRows - 1), kRows);
}

int DBCachedTextMenu::moveForward()
{
    // The base class moves the cursor first; the window is computed from the new position. The
    // three methods below keep the same order.
    int rc = ListMenu::moveForward();
    queueForwardWindow();
    return rc;
}

int DBCachedTextMenu::moveBackward()
{
    int rc = ListMenu::moveBackward();
    queueBackwardWindow();
    return rc;
}

int DBCachedTextMenu::pageDown()
{
    int rc = ListMenu::pageDown();
    queueForwardWindow();
    return rc;
}

int DBCachedTextMenu::pageUp()
{
    int rc = ListMenu::pageUp();
    queueBackwardWindow();
    return rc;
}

void DBCachedTextMenu::restorePos(int pos, int first, int last)
{
    ListMenu::restorePos(pos, first, last);
    // A page end of 0 is taken as a page not laid out yet, so a full page is requested.
    int length = mPageEnd == 0 ? kRows : mPageEnd - mPageStart + 1;
    oprintf("get cached items pagestart=%d, pageend=%d, len=%d\n", mPageStart, mPageEnd, length);
    queuePage(mPageStart, length);
}

// Returns null when the row is not cached and queues nothing itself. The raw pointer stays valid
// through its pin, which the next refresh() drops, so callers must not keep it across frames.
TextMenuItem *DBCachedTextMenu::cachedItem(int row)
{
    std::lock_guard<std::mutex> guard(mCacheLock);
    auto *entry = static_cast<CachedItem *>(mItemCache.get(dbCacheKey(mKeyPrefix, mSearchStr, row)));
    if (!entry)
        return nullptr;
    pin(*entry);
    return entry->get();
}

// The caller holds mCacheLock, which guards the pins too. At 512 entries the oldest 256 are
// released.
void DBCachedTextMenu::pin(std::shared_ptr<void> entry)
{
    // Without frames (a list nobody refreshes) the oldest pins go first;
    // by then many frames have passed.
    if (mPinned.size() >= kMaxPinned)
        mPinned.erase(mPinned.begin(), mPinned.begin() + kMaxPinned / 2);
    mPinned.push_back(std::move(entry));
}

void *DBCachedTextMenu::getItemByIndex(int index)
{
    TextMenuItem *item = cachedItem(index);
    if (item) {
        auto *action = dynamic_cast<EmuAction *>(item->theaction);
        // One loaded row that is not a game, type 0 being a game, turns the row numbers off for
        // the list.
        if (action && action->type != 0)
            mShowRowNumber = false;
    }
    // Callers get a void pointer and cast it back to TextMenuItemProvider, so exactly this base
    // must be handed out.
    return static_cast<TextMenuItemProvider *>(item);
}

const char *DBCachedTextMenu::getImgByIndex(int index)
{
    std::lock_guard<std::mutex> guard(mCacheLock);
    auto *entry = static_cast<CachedImage *>(mImageCache.get(dbCacheKey(mKeyPrefix, mSearchStr, index)));
    if (!entry)
        return nullptr;
    pin(*entry);
    return (*entry)->c_str();
}

void DBCachedTextMenu::refresh()
{
    // Copied first, because the base refresh may change mThemePath.
    const std::string theme = mThemePath;
    TextMenuDrawer::refresh();
    {
        // A new frame: what the last one took from the caches may go now.
        std::lock_guard<std::mutex> guard(mCacheLock);
        mPinned.clear();
    }
    if (theme != mThemePath) {
        // The rows point at the old theme's icons.
        clearCaches();
        // Queues the visible page again, now that its rows are gone from the cache.
        restorePos(mCurrPos, mPageStart, mPageEnd);
    }
}

void DBCachedTextMenu::clearCaches()
{
    std::lock_guard<std::mutex> guard(mCacheLock);
    mItemCache.clear();
    mImageCache.clear();
}

int DBCachedTextMenu::eventHandling()
{
    return handleListCode(wait_event(nullptr));
}

int DBCachedTextMenu::handleListCode(int code)
{
    // Ordinary keys are dealt with first; only L2 and R2 go on to the group jump, which needs at
    // least two groups.
    code = handleCode(code);
    if (code != CODE_L2 && code != CODE_R2)
        return code;
    if (mGroups.size() < 2)
        return code;
    TextMenuItem *item = cachedItem(mCurrPos);
    // The group is found through the row's sort key, so an unloaded row cannot jump. Its page is
    // requested instead, and a later press can succeed.
    if (!item) {
        if (code == CODE_R2)
            queueForwardWindow();
        else
            queueBackwardWindow();
        return code;
    }
    return code == CODE_R2 ? nextGroup(item) : previousGroup(item);
}

// The counts up to and including the current group add up to the first row of the next one. With A
// 3, B 5 and C 2, a row in B gives 3 + 5 = 8, the first C row, and the toast shows C.
int DBCachedTextMenu::nextGroup(TextMenuItem *item)
{
    const std::string letter = groupLetterOf(item->getPinyin());
    int target = 0;
    const GroupItem *toast = nullptr;
    if (letter.empty()) {
        // A row without a letter is taken to be in the first group, so the jump goes just past
        // that group.
        target = mGroups[0].count;
        for (size_t k = 1; k < mGroups.size() && !toast; ++k)
            if (mGroups[k].count > 0)
                toast = &mGroups[k];
    } else {
        size_t k = 0;
        for (; k < mGroups.size(); ++k) {
            target += mGroups[k].count;
            if (mGroups[k].letter == letter)
                break;
        }
        if (k < mGroups.size()) {
            for (size_t j = k + 1; j < mGroups.size(); ++j) {
                // Empty groups add no rows to the target, so the toast must skip them to name the
                // group really reached.
                if (mGroups[j].count == 0)
                    continue;
                if (mGroups[j].count > 0 && !mGroups[j].letter.empty())
                    toast = &mGroups[j];
                break;
            }
        }
    }
    const int rows = mRowsPerPage > 0 ? mRowsPerPage : kRows;
    if (target > mPageEnd) {
        // Near the end the last full page is shown. With 8 rows per page and 100 rows, target 95
        // shows 92 to 99 with the cursor on 95, while target 40 shows 40 to 47.
        if (target + rows > mCount)
            restorePos(target, mCount - rows, mCount - 1);
        else
            restorePos(target, target, target + rows - 1);
    } else {
        // The target is on the page already, so only the cursor moves.
        mCurrPos = target;
    }
    if (toast)
        ShowLetterToast(toast->letter[0]);
    return CODE_R2;
}

// Walks the groups and remembers where the last non-empty one began. With A 3, B 5 and C 2, a row
// in C finds B at row 3 and goes there, not to the start of C. The first group has nothing before
// it and stays put.
int DBCachedTextMenu::previousGroup(TextMenuItem *item)
{
    const std::string letter = groupLetterOf(item->getPinyin());
    if (letter.empty())
        return CODE_L2;
    int row = 0;
    int previousStart = -1;
    const GroupItem *previous = nullptr;
    for (size_t k = 0; k < mGroups.size(); ++k) {
        if (k >= 1 && mGroups[k].letter == letter) {
            const int target = previousStart >= 0 ? previousStart : 0;
            const int rows = mRowsPerPage > 0 ? mRowsPerPage : kRows;
            // The target lies above the cursor's group, so being below the page top means it is
            // visible and the page can stay. Otherwise the page starts at the target.
            if (target > mPageStart)
                mCurrPos = target;
            else
                restorePos(target, target, target + rows - 1);
            if (previous && previous->letter == "DIRECTORY")
                ShowToastMessage(getLangStr(kFolderToastString));
            else if (previous && !previous->letter.empty())
                ShowLetterToast(previous->letter[0]);
            return CODE_L2;
        }
        // Done after the comparison, so the current group is never taken for its own predecessor.
        if (mGroups[k].count > 0) {
            previousStart = row;
            previous = &mGroups[k];
        }
        row += mGroups[k].count;
    }
    return CODE_L2;
}

int DBCachedTextMenu::countView(int *rc)
{
    std::lock_guard<std::mutex> guard(mConnection.lock);
    return countViewLocked(rc);
}

// The caller holds the connection lock. Returns -1 with the reason in rc when there is no
// connection.
int DBCachedTextMenu::countViewLocked(int *rc)
{
    if (!mConnection.db) {
        *rc = SQLITE_MISUSE;
        return -1;
    }
    const std::string table = romTableIdentifier(mTableName);
    const std::string key = sortKeyOf(*mEmu);
    if (mSearchStr.empty()) {
        // A kept count follows every removal, so it needs no pass over the
        // table after a game is deleted.
        ViewSummary summary;
        if (readViewSummary(mConnection.db, mTableName, key.c_str(), mPpath, &summary) == SQLITE_OK) {
            *rc = SQLITE_OK;
            return summary.rows;
        }
        // Without a kept summary, the rows of this folder are counted directly.
        return countRows(mConnection.db, "SELECT count(*) FROM " + table + " WHERE ppath = ?", mPpath.c_str(),
                         nullptr, rc);
    }
    // A search ignores the folder and counts only games of the whole table, matching the sort key
    // or opinyin. Both comparisons share the one bound pattern, and the escape character lets a
    // typed % or _ be matched literally.
    return countRows(mConnection.db,
                     "SELECT count(*) FROM " + table + " WHERE type = 0 AND (" + key + " LIKE ?1 ESCAPE '\\' OR " +
                         "opinyin LIKE ?1 ESCAPE '\\')",
                     likeContainsPattern(mSearchStr).c_str(), nullptr, rc);
}

// A sub-folder is appended to the ROM path, as in /roms/GB/rpg; the top folder uses the ROM path
// alone.
std::string DBCachedTextMenu::positionKey() const
{
    std::string key = mEmu ? mEmu->rompath : "";
    if (mPpath != ".")
        key += "/" + mPpath;
    return key;
}

void DBCachedTextMenu::search(const char *text)
{
    const std::string previous = mSearchStr;
    mSearchStr = text ? text : "";
    if (mSearchStr.empty())
        return;
    int rc = SQLITE_OK;
    int hits = countView(&rc);
    if (hits < 0) {
        oprintf("db exec at %d fail: %s\n", __LINE__, sqlite3_errstr(rc));
        return;
    }
    oprintf("search %s found %d items\n", mSearchStr.c_str(), hits);
    // The position is kept only when the folder view is left. A search started from results would
    // otherwise overwrite it with a position among those results. It must also be read before the
    // reset below.
    if (hits > 0 && previous.empty())
        add2SubWinIdx(positionKey(), mCurrPos, mPageStart, mPageEnd);
    mCount = hits;
    clearCaches();
    mCurrPos = mPageStart = mPageEnd = 0;
    if (hits > 0)
        queuePage(0, kRows);
}

void DBCachedTextMenu::removeItem(int index)
{
    removeGame(index);
}

// Deletes the file first, then its table row, favourites and recent entry. A refusal or a failed
// unlink leaves all of them untouched.
bool DBCachedTextMenu::removeGame(int index)
{
    TextMenuItem *found = cachedItem(index);
    auto *action = found ? dynamic_cast<EmuAction *>(found->theaction) : nullptr;
    // Refuses a row that is not loaded, has no path or is not a game, so a folder row is never
    // deleted.
    if (!action || action->rompath.empty() || action->type != 0 || !mEmu) {
        oprintf("remove row %d refused: no game of this list is loaded there\n", index);
        return false;
    }
    const std::string path = action->rompath;
    const std::string label = action->label;
    if (!insideRomFolder(mEmu->rompath, path)) {
        oprintf("remove %s refused: not a file of %s\n", path.c_str(), mEmu->rompath.c_str());
        return false;
    }
    // A file that vanished after the check counts as deleted, so its row still goes.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        oprintf("remove %s fail: %s\n", path.c_str(), strerror(errno));
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(mConnection.lock);
        if (!mConnection.db)
            return false;
        sqlite3_stmt *stmt = nullptr;
        const std::string sql = "DELETE FROM " + romTableIdentifier(mTableName) + " WHERE path = ?";
        int rc = sqlite3_prepare_v2(mConnection.db, sql.c_str(), -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, path.c_str(), -1, SQLITE_TRANSIENT);
            rc = sqlite3_step(stmt);
        }
        // Finalizing a null statement does nothing, so this also covers a failed prepare.
        sqlite3_finalize(stmt);
        if (rc != SQLITE_OK && rc != SQLITE_DONE) {
            oprintf("db exec at %d fail: %s\n", __LINE__, sqlite3_errmsg(mConnection.db));
            return false;
        }
    }
    removeFavouritesOf(path);
    {
        std::lock_guard<std::recursive_mutex> hold(gRecentListLock);
        for (auto it = gRecentList.begin(); it != gRecentList.end(); ++it) {
            if (it->rompath == path) {
                gRecentList.erase(it);
                // The erase invalidates the iterator, so the loop has to end here.
                break;
            }
        }
    }
    gFavoriteChanged = true;
    gRecentListChanged = true;
    int rc = SQLITE_OK;
    // Comes after the block above has released the connection lock, because countView takes it
    // again.
    int count = countView(&rc);
    mCount = count < 0 ? 0 : count;
    // The rows below the deleted one move up by one, so cached entries would sit under wrong row
    // numbers.
    clearCaches();
    restorePos(mCurrPos, mPageStart, mPageEnd);
    return true;
}

// Rebuilds the game database of this emulator and shows the scanning screen meanwhile. Returns -1
// even after handling the code.
int DBCachedTextMenu::onUnhandledEvent(int code)
{
    if (code != CODE_REBUILD_GAME_DB || !mEmu || mEmu->rompath.empty())
        return -1;
    oprintf("removeSingleDBFile %s\n", mEmu->rompath.c_str());
    {
        // The list's own connection goes first: the rebuild makes a new file.
        std::lock_guard<std::mutex> guard(mConnection.lock);
        if (mConnection.db)
            sqlite3_close(mConnection.db);
        mConnection.db = nullptr;
    }
    removeRomCacheFiles(mEmu->rompath, kRomCacheFormat);
    mCount = 0;
    clearCaches();
    PrepareRomBrowserData data;
    data.list = this;
    data.emu = mEmu;
    data.winType = mWinType;
    // Turns the stored "." back into the empty path, the reverse of prepareDB.
    data.ppath = mPpath == "." ? "" : mPpath;
    data.search = mSearchStr;
    LibraryJob job;
    if (job.start("rombrowser", prepare_rom_browser_menu_thread, &data) == 0) {
        ScanningData screen;
        screen.type = mWinType;
        screen.withCount = true;
        draw_rom_browser_scanning_anim(&screen);
        // The job works on data, which lives on this stack frame, so the method must not return
        // before the job has ended.
        job.wait();
    }
    return -1;
}

// Only the database list reports whether the deletion worked; other menus just get removeItem.
int DeleteRomAction::dowork(void *)
{
    auto *games = dynamic_cast<DBCachedTextMenu *>(mMenu);
    if (games && !games->removeGame(mPos)) {
        // The row stays; the user is told it was not deleted.
        clearPopupList();
        gPopupList.push_back(new NotifyWindow(getLangStr(kDeleteFailedText), getLangStr(kOkText), nullptr));
    } else if (!games && mMenu) {
        mMenu->removeItem(mPos);
    }
    oprintf("removerom_action menu %p, pos %d\n", static_cast<void *>(mMenu), mPos);
    return CODE_BACK;
}

// Only posts the code; the rebuild runs when it reaches onUnhandledEvent.
int send_remove_single_db_msg(void *)
{
    postCommandEvent(CODE_REBUILD_GAME_DB);
    return CODE_BACK;
}
