#pragma once
// Reads the kept search initials (search_hits_cache.h) of a search's cache
// databases on a thread of its own when the search window opens, so that its
// first key finds them read instead of reading every game of every emulator
// on the user-interface thread. A key that comes before the reading is done
// waits only for the database being read then; those not reached yet it
// reads itself.
#include "deskui/library/model/emu_item.h"

#include <atomic>
#include <pthread.h>
#include <string>
#include <vector>

// One database a search will count.
struct KeptInitialsSource {
    std::string dbPath;
    std::string table;   // quoted, as romTableIdentifier gives it
    std::string sortKey; // the search's sort key column
};

// What a search of these emulators counts, in their order (emulators
// without a ROM folder have no database); at most kMaxKeptSearchLists.
std::vector<KeptInitialsSource> keptInitialsSources(const EmuList &emulators, const std::string &language);

class SearchInitialsAhead {
public:
    SearchInitialsAhead() = default;
    SearchInitialsAhead(const SearchInitialsAhead &) = delete;
    SearchInitialsAhead &operator=(const SearchInitialsAhead &) = delete;
    // Stops after the database being read and waits for the thread.
    ~SearchInitialsAhead();

    // Stops an earlier reading, then reads the sources in their order on the
    // thread "searchahead". A missing database is not created.
    void start(std::vector<KeptInitialsSource> sources);
    void stop();
    // True once every source was read (or the reading was stopped).
    bool done() const { return mDone; }

private:
    static void *run(void *self);

    std::vector<KeptInitialsSource> mSources;
    pthread_t mThread{};
    bool mStarted = false;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mDone{true};
};
