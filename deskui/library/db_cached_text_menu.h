#pragma once
// The list of one emulator's games (and the game folders beside them),
// browsed page by page from its cache database. Only the row count of the
// view is known up front; the rows around the cursor are fetched by page
// jobs on the list's worker thread into two caches, so that no list
// operation on the user-interface thread ever reads rows.
#include "deskui/library/db_cache_worker.h"
#include "deskui/library/model/emu_item.h"
#include "deskui/library/model/letter_groups.h"
#include "deskui/library/model/rom_database.h"

#include "deskui/shell/action.h"
#include "deskui/shell/bg_worker.h"
#include "deskui/shell/lru_cache.h"
#include "deskui/shell/text_menu_drawer.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class DBCachedTextMenu : public TextMenuDrawer, public RomDatabaseList {
public:
    static constexpr int kRows = 6;
    static constexpr int kMaxJobs = 10;
    static constexpr int kCacheCapacity = 100;

    DBCachedTextMenu(const char *keyPrefix, EmuItem *emu, int winType, const std::string &search,
                     const char *focusBg, const char *normalBg);
    ~DBCachedTextMenu() override;

    void restorePos(int pos, int first, int last) override;
    int eventHandling() override;
    void *getItemByIndex(int index) override;
    const char *getImgByIndex(int index) override;
    int getListNum() override { return mCount; }
    int moveForward() override;
    int moveBackward() override;
    void refresh() override;
    void removeItem(int index) override;
    // Deletes the game file of the row (only inside the emulator's ROM
    // folder), its row, its favourites and its recent entry. False, with a
    // log line and everything left, when the row is no loaded game or the
    // file or row cannot go.
    bool removeGame(int index);
    int onUnhandledEvent(int code) override;
    void search(const char *text) override;
    int pageUp() override;
    int pageDown() override;

    // The shared key handling of one code plus the letter-group jumps of
    // L2 and R2; eventHandling feeds it from the event pump.
    int handleListCode(int code);

    // RomDatabaseList: the database open step hands over the view.
    void setRowCount(int count) override { mCount = count; }
    std::vector<GroupItem> *letterGroups() override { return &mGroups; }
    int prepareDB(const char *dbPath, const char *tableName, const char *ppath) override;

    // Queues the page job of rows first .. first + rows - 1 (a job does
    // nothing without a database).
    virtual void queuePage(int first, int rows);
    // What the page jobs are built from, for tests that run one directly.
    DBCacheWorker *makeJob(int first, int rows);
    BGWorkThread *worker() { return mWorker; }

    BGWorkThread *mWorker;
    LRUCache mItemCache;
    LRUCache mImageCache;
    DBCacheConnection mConnection;
    std::string mDbPath;
    std::string mTableName;
    int mWinType;
    int mCount = 0;
    std::string mKeyPrefix;
    EmuItem *mEmu;
    std::string mPpath = ".";
    std::vector<GroupItem> mGroups;

private:
    void queueForwardWindow();
    void queueBackwardWindow();
    // The cached item of a row, kept alive until the next frame's refresh.
    TextMenuItem *cachedItem(int row);
    void clearCaches();
    // Keeps what the user-interface thread took alive until the next refresh; mCacheLock held.
    void pin(std::shared_ptr<void> entry);
    int countView(int *rc);
    int countViewLocked(int *rc); // with the connection lock held
    int nextGroup(TextMenuItem *item);
    int previousGroup(TextMenuItem *item);
    std::string positionKey() const;

    std::mutex mCacheLock;
    std::vector<std::shared_ptr<void>> mPinned;
};

// Deletes the game of a row of the list.
class DeleteRomAction : public Action {
public:
    DeleteRomAction(ListMenu *menu, int pos) : mMenu(menu), mPos(pos) {}
    int dowork(void *arg) override;

private:
    ListMenu *mMenu; // not owned
    int mPos;
};

// Asks the list on top to rebuild its database (event 56); returns 60.
int send_remove_single_db_msg(void *arg);
