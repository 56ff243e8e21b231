#pragma once
#include <SDL2/SDL_mutex.h>
#include <list>
#include <string>
#include <utility>

// A locked string-keyed cache that owns its values: every value that leaves
// it (replaced, evicted, cleared, destroyed) goes to the release callback,
// which runs with the lock held and must not call back into the cache.
// Eviction runs before an insertion, so it holds up to capacity + 1 entries.
class LRUCache {
public:
    LRUCache(void (*release)(void *), int capacity);
    ~LRUCache();
    LRUCache(const LRUCache &) = delete;
    LRUCache &operator=(const LRUCache &) = delete;

    // The value stays owned by the cache; the entry becomes the most recent.
    void *get(std::string key);
    // value must be one the cache does not hold yet.
    void put(std::string key, void *value);
    void clear();
    int size();

private:
    std::list<std::pair<std::string, void *>> mEntries; // most recent first
    int mCount = 0;
    void (*mRelease)(void *);
    SDL_mutex *mLock;
    int mCapacity;

    void releaseValue(void *value);
};

// The process-wide caches: rendered text, theme icons and backgrounds.
extern LRUCache gTextSurfaceCache;
extern LRUCache gIconCache;
extern LRUCache gBgCache;
