/*
 * Presents the search hits of several databases as one list whose rows are loaded in the
 * background. prepare builds the segments and the total, and each move queues jobs for the rows
 * around the new position. The jobs fill two caches under mCacheLock, from which getItemByIndex
 * and getImgByIndex answer without waiting. Segments must be in place before jobs are planned, and
 * their connections must outlive the queued jobs.
 */
#include "deskui/library/multi_db_cached_text_menu.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/library_clock.h"

#include "common/localized_json.h"
#include "common/logger.h"

#include <algorithm>

namespace {
constexpr size_t kMaxPinned = 512;

// Both the search and the reading ahead take their language from here, so they agree on the sort
// key and thus on the kept lists.
std::string currentLanguage()
{
    std::string language = getSystemLanguage();
    return language.empty() ? "en.lang" : language;
}
} // namespace

MultiDBCachedTextMenu::MultiDBCachedTextMenu(const std::string &search)
    : TextMenuDrawer("skin/list-item-2line-short-bg-f.png", "skin/list-item-2line-short-bg-n.png", kRows, 0),
      mWorker(new BGWorkThread(kMaxJobs)), mItemCache(release_textmenuitem, kCacheCapacity),
      mImageCache(release_imgpath, kCacheCapacity)
{
    mSearchStr = search;
    if (!mSearchStr.empty()) {
        prepare();
        const int len = std::min(kRows, mCount - mCurrPos);
        oprintf("fetchForward prepareBGWorkers index=%d, lenreq=%d\n", mCurrPos, len);
        prepareBGWorkers(mCurrPos, len);
    }
    mShowRowNumber = false;
    mRowsPerPage = kRows;
    mListRect = {580, 80, 700, 582};
    // Five rows have four gaps between them, which are taken off the list height first.
    mItemHeight = (582 - 4 * mYSpaceInList) / kRows;
}

MultiDBCachedTextMenu::~MultiDBCachedTextMenu()
{
    mInitialsAhead.stop();
    // The running job completes and the queued ones go before the
    // databases close under them.
    delete mWorker;
    mWorker = nullptr;
    closeSearchSegments(mSegments, mRetired);
    mRetired.clear();
    mPinned.clear();
    std::lock_guard<std::mutex> guard(mCacheLock);
    mItemCache.clear();
    mImageCache.clear();
}

int MultiDBCachedTextMenu::openDB(EmuItem *emu, int kind)
{
    return openSearchSegment(emu, kind, mSearchStr, currentLanguage(), mSegments);
}

void MultiDBCachedTextMenu::prepare()
{
    if (mSearchStr.empty())
        return;
    const int64_t start = libraryNowMs();
    for (auto &emu : gEmuList) {
        int hits = openDB(emu.get(), kGlobalSearchKind);
        if (hits > 0)
            oprintf("%s have %d items\n", emu->rompath.c_str(), hits);
    }
    oprintf("prepare cost %dms\n", static_cast<int>(libraryNowMs() - start));
    mCount = segmentsTotal(mSegments);
}

DBCacheWorker *MultiDBCachedTextMenu::makeJob(const SegmentJob &job)
{
    const SearchSegment &segment = mSegments[job.segment];
    // The job gets plain pointers to the connection, the caches and the lock, so it keeps none of
    // them alive; the destructor and dropSegments have to respect that.
    DBCacheTarget target{segment.connection.get(), &mItemCache, &mImageCache, &mCacheLock, segment.emu};
    return new DBCacheWorker(target, segment.table, segment.keyPrefix, mPpath, mSearchStr, job.first, job.rows,
                             segment.kind, segment.count);
}

void MultiDBCachedTextMenu::prepareBGWorkers(int index, int len)
{
    // A range crossing a segment border is split: with 3 hits in the first segment and 10 in the
    // second, rows 2 to 6 need two jobs.
    for (const SegmentJob &job : planSegmentJobs(mSegments, index, len)) {
        DBCacheWorker *worker = makeJob(job);
        if (mJobSink)
            mJobSink->push_back(worker);
        else
            mWorker->addWorker(worker);
    }
}

void MultiDBCachedTextMenu::dropSegments()
{
    // Queued jobs keep pointing at the dropped connections, which are closed
    // under their locks (after a running job) and kept until the list goes.
    closeSearchSegments(mSegments, mRetired);
}

void MultiDBCachedTextMenu::researchFor(const std::string &text)
{
    dropSegments();
    // Back to row 0 before the new count, since the old position may lie past the end of the new
    // hits. An empty text leaves the list empty.
    mCurrPos = mPageStart = mPageEnd = 0;
    mCount = 0;
    mSearchStr = text;
    if (mSearchStr.empty())
        return;
    prepare();
    const int len = std::min(kRows, mCount);
    oprintf("fetchForward prepareBGWorkers index=%d, lenreq=%d\n", mCurrPos, len);
    prepareBGWorkers(mCurrPos, len);
}

void MultiDBCachedTextMenu::readInitialsAhead()
{
    mInitialsAhead.start(keptInitialsSources(gEmuList, currentLanguage()));
}

// Looks up a cached row and keeps a shared reference to it, so that the raw pointer handed to the
// drawing code survives an eviction by a worker. Null means the row is not loaded yet.
std::shared_ptr<void> MultiDBCachedTextMenu::pinned(const std::string &key, LRUCache &cache)
{
    std::lock_guard<std::mutex> guard(mCacheLock);
    void *entry = cache.get(key);
    if (!entry)
        return nullptr;
    // The cache stores untyped pointers, so its address tells which shared pointer type the entry
    // has.
    std::shared_ptr<void> held = &cache == &mItemCache ? std::shared_ptr<void>(*static_cast<CachedItem *>(entry))
                                                       : std::shared_ptr<void>(*static_cast<CachedImage *>(entry));
    // At 512 pins the oldest 256 go, so a pin outlasts at least the next 256 lookups unless
    // refresh clears it first.
    if (mPinned.size() >= kMaxPinned)
        mPinned.erase(mPinned.begin(), mPinned.begin() + kMaxPinned / 2);
    mPinned.push_back(held);
    return held;
}

void *MultiDBCachedTextMenu::getItemByIndex(int index)
{
    size_t segment = 0;
    int local = 0;
    if (index >= mCount || !locateSearchRow(mSegments, index, &segment, &local))
        return nullptr;
    auto held = pinned(globalSearchRowKey(mSegments[segment], mSearchStr, local), mItemCache);
    // The cast to the base class comes before the conversion to void, because a caller reading the
    // result as a TextMenuItemProvider needs that base's address.
    return held ? static_cast<TextMenuItemProvider *>(static_cast<TextMenuItem *>(held.get())) : nullptr;
}

const char *MultiDBCachedTextMenu::getImgByIndex(int index)
{
    size_t segment = 0;
    int local = 0;
    if (index >= mCount || !locateSearchRow(mSegments, index, &segment, &local))
        return nullptr;
    auto held = pinned(globalSearchRowKey(mSegments[segment], mSearchStr, local), mImageCache);
    return held ? static_cast<std::string *>(held.get())->c_str() : nullptr;
}

void MultiDBCachedTextMenu::refresh()
{
    // Runs before the lock is taken, as pinned locks the same non-recursive mutex, and before the
    // pins are dropped, so pointers fetched during the refresh stay valid.
    TextMenuDrawer::refresh();
    std::lock_guard<std::mutex> guard(mCacheLock);
    mPinned.clear();
}

void MultiDBCachedTextMenu::fetchForward()
{
    // Shortened at the end of the list: at row 10 of 12 only 2 rows are asked for.
    const int len = std::min(kRows, mCount - mCurrPos);
    oprintf("fetchForward prepareBGWorkers index=%d, lenreq=%d\n", mCurrPos, len);
    prepareBGWorkers(mCurrPos, len);
}

void MultiDBCachedTextMenu::fetchBackward()
{
    // Covers the rows before the position and the current row itself: position 12 gives rows 7 to
    // 12, position 3 gives rows 0 to 3.
    const int index = mCurrPos - kRows < 0 ? 0 : mCurrPos - kRows;
    const int len = mCurrPos - kRows < 0 ? mCurrPos + 1 : kRows + 1;
    oprintf("fetchBackward prepareBGWorkers index=%d, lenreq=%d\n", index, len);
    prepareBGWorkers(index, len);
}

int MultiDBCachedTextMenu::moveForward()
{
    // The base class moves first, because the fetch starts from the updated mCurrPos.
    int rc = ListMenu::moveForward();
    fetchForward();
    return rc;
}

int MultiDBCachedTextMenu::moveBackward()
{
    int rc = ListMenu::moveBackward();
    fetchBackward();
    return rc;
}

int MultiDBCachedTextMenu::pageDown()
{
    int rc = ListMenu::pageDown();
    fetchForward();
    return rc;
}

int MultiDBCachedTextMenu::pageUp()
{
    int rc = ListMenu::pageUp();
    fetchBackward();
    return rc;
}

void MultiDBCachedTextMenu::restorePos(int pos, int first, int last)
{
    ListMenu::restorePos(pos, first, last);
    // mPageEnd is inclusive, so a page from 5 to 9 gives 5 rows. An end of 0 asks for a full page.
    const int len = mPageEnd == 0 ? kRows : mPageEnd - mPageStart + 1;
    oprintf("restorePos prepareBGWorkers index=%d, lenreq=%d\n", mPageStart, len);
    prepareBGWorkers(mPageStart, len);
}
