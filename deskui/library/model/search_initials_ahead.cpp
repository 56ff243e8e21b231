/*
 * Fills the in-memory search initials from a background thread, one database after another.
 * keptInitialsSources builds the work list, start hands it to run, and stop asks run to end and
 * joins it. mStop and mDone are atomic because both threads touch them; mStarted belongs to the
 * thread that calls start and stop.
 */
#include "deskui/library/model/search_initials_ahead.h"

#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/search_hits_cache.h"

#include "common/logger.h"

#include <cstring>

std::vector<KeptInitialsSource> keptInitialsSources(const EmuList &emulators, const std::string &language)
{
    std::vector<KeptInitialsSource> sources;
    for (const auto &emu : emulators) {
        // One list past the limit would drop those already read, so the work list ends here.
        if (sources.size() >= kMaxKeptSearchLists)
            break;
        if (!emu || emu->rompath.empty())
            continue;
        sources.push_back({romCacheDbPath(*emu), romTableIdentifier(romCacheName(emu->rompath)),
                           romSortKeyColumn(*emu, language)});
    }
    return sources;
}

SearchInitialsAhead::~SearchInitialsAhead()
{
    stop();
}

void SearchInitialsAhead::stop()
{
    if (!mStarted)
        return;
    mStop = true;
    // A thread that ran to its end still needs this join, so mStarted stays true until here.
    pthread_join(mThread, nullptr);
    mStarted = false;
    mDone = true;
}

void SearchInitialsAhead::start(std::vector<KeptInitialsSource> sources)
{
    // The old thread must be joined before mSources is replaced, as run walks it without a lock.
    stop();
    mSources = std::move(sources);
    mStop = false;
    mDone = false;
    int rc = pthread_create(&mThread, nullptr, run, this);
    if (rc != 0) {
        // The first key reads them then.
        oprintf("create thread searchahead fail: %s\n", strerror(rc));
        mDone = true;
        return;
    }
    mStarted = true;
}

void *SearchInitialsAhead::run(void *self)
{
    auto *ahead = static_cast<SearchInitialsAhead *>(self);
    pthread_setname_np(pthread_self(), "searchahead");
    for (const KeptInitialsSource &source : ahead->mSources) {
        if (ahead->mStop)
            break;
        sqlite3 *db = nullptr;
        if (openRomCacheDb(source.dbPath, CacheOpen::ReadOnly, &db) != SQLITE_OK)
            continue;
        readKeptSearchInitials(db, source.table, source.sortKey.c_str());
        sqlite3_close(db);
    }
    ahead->mDone = true;
    return nullptr;
}
