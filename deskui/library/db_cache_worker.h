#pragma once
// One page job of a database-backed game list: fetches the rows of a page
// that are not cached yet, in one query, on the list's worker thread.
#include "deskui/library/model/emu_item.h"

#include "deskui/shell/bg_worker.h"
#include "deskui/shell/lru_cache.h"
#include "deskui/shell/text_menu_item.h"

#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <string>

// The list's connection, shared with its jobs. A job holds the lock while it
// runs, so the user-interface thread never closes or replaces the connection
// under a running query.
struct DBCacheConnection {
    std::mutex lock;
    sqlite3 *db = nullptr;
};

// The caches hold shared pointers, so that an item the user-interface thread
// took during a frame stays alive when a job evicts it meanwhile.
using CachedItem = std::shared_ptr<TextMenuItem>;
using CachedImage = std::shared_ptr<std::string>;
void release_textmenuitem(void *entry);
void release_imgpath(void *entry);

// keyPrefix "_" search "_" row.
std::string dbCacheKey(const std::string &keyPrefix, const std::string &search, int row);

// What the jobs of one list share with it.
struct DBCacheTarget {
    DBCacheConnection *connection;
    LRUCache *itemCache;
    LRUCache *imageCache;
    std::mutex *cacheLock; // held around every put and around get-and-copy
    const EmuItem *emu;
};

class DBCacheWorker : public BGWorker {
public:
    DBCacheWorker(const DBCacheTarget &target, std::string tableName, std::string keyPrefix, std::string ppath,
                  std::string search, int first, int rows, int kind, int total);

    void work() override;
    void notify() override;

    // The first row of the job that is not cached, or first + rows when all
    // are (tests and the arithmetic of the page jobs).
    int firstUncachedRow();
    int first() const { return mFirst; }
    int rows() const { return mRows; }

    // Rows the last work() asked the database for (offset, count); -1, 0
    // when it ran no query.
    int queriedOffset = -1;
    int queriedRows = 0;

private:
    void fetch(sqlite3 *db, int offset, int rows);

    DBCacheTarget mTarget;
    std::string mTableName;
    std::string mKeyPrefix;
    std::string mPpath;
    std::string mSearch;
    int mFirst;
    int mRows;
    int mKind;
    int mTotal; // rows of the view when the job was made
};
