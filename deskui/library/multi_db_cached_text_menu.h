#pragma once
// The result list of the search across all emulators: one virtual list
// made of each emulator's hits in turn (search_segments.h), its rows loaded
// by the page jobs of the paged game list, each job confined to one
// emulator's database.
#include "deskui/library/db_cache_worker.h"
#include "deskui/library/model/search_initials_ahead.h"
#include "deskui/library/search_segments.h"

#include "deskui/shell/bg_worker.h"
#include "deskui/shell/lru_cache.h"
#include "deskui/shell/text_menu_drawer.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class MultiDBCachedTextMenu : public TextMenuDrawer {
public:
    static constexpr int kRows = 5;
    static constexpr int kMaxJobs = 10;
    static constexpr int kCacheCapacity = 100;

    explicit MultiDBCachedTextMenu(const std::string &search);
    ~MultiDBCachedTextMenu() override;

    // Opens and counts every emulator's database for the search text; the
    // emulators with hits become the segments.
    void prepare();
    int openDB(EmuItem *emu, int kind);
    // Queues the jobs of len rows from row index, one per segment touched.
    void prepareBGWorkers(int index, int len);
    // Drops the segments and searches again (the keyboard's refresh).
    void researchFor(const std::string &text);
    // Starts reading what the searches of every emulator count, off this
    // thread, so that the first key need not (the window does it as it
    // opens).
    void readInitialsAhead();
    const SearchInitialsAhead &initialsAhead() const { return mInitialsAhead; }

    void *getItemByIndex(int index) override;
    const char *getImgByIndex(int index) override;
    int getListNum() override { return mCount; }
    int moveForward() override;
    int moveBackward() override;
    int pageUp() override;
    int pageDown() override;
    void restorePos(int pos, int first, int last) override;
    void refresh() override;
    void removeItem(int) override {}
    void search(const char *) override {}
    int onUnhandledEvent(int) override { return -1; }

    const std::vector<SearchSegment> &segments() const { return mSegments; }
    BGWorkThread *worker() { return mWorker; }
    // What the jobs are built from (the benchmark runs them directly).
    DBCacheWorker *makeJob(const SegmentJob &job);
    // Instead of queuing, jobs go here when set (benchmark, tests).
    std::vector<DBCacheWorker *> *mJobSink = nullptr;

    std::string mKeyPrefix = "global_search";
    std::string mPpath = ".";

private:
    void fetchForward();
    void fetchBackward();
    std::shared_ptr<void> pinned(const std::string &key, LRUCache &cache);
    void dropSegments();

    BGWorkThread *mWorker;
    LRUCache mItemCache;
    LRUCache mImageCache;
    std::mutex mCacheLock;
    int mCount = 0;
    std::vector<SearchSegment> mSegments;
    // Connections of dropped segments: closed, but kept while jobs queued
    // for them may still look at them.
    std::vector<std::shared_ptr<DBCacheConnection>> mRetired;
    std::vector<std::shared_ptr<void>> mPinned;
    SearchInitialsAhead mInitialsAhead;
};
