/*
 * Keeps the shared caches as linked lists ordered by last use, each guarded by its own mutex. A
 * lookup moves its entry to the front, so the entry at the back is the one evicted.
 */
#include "deskui/shell/lru_cache.h"

#include "deskui/shell/orvani_surface.h"

#include <SDL2/SDL.h>

LRUCache gTextSurfaceCache(release_orvanisurface, 100);
LRUCache gIconCache(release_surface, 100);
LRUCache gBgCache(release_surface, 15);

namespace {
class Locked {
public:
    explicit Locked(SDL_mutex *lock) : mLock(lock) { SDL_LockMutex(mLock); }
    ~Locked() { SDL_UnlockMutex(mLock); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;

private:
    SDL_mutex *mLock;
};
} // namespace

LRUCache::LRUCache(void (*release)(void *), int capacity)
    : mRelease(release), mLock(SDL_CreateMutex()), mCapacity(capacity)
{
}

LRUCache::~LRUCache()
{
    // clear takes the lock, so it must run before the mutex is destroyed.
    clear();
    SDL_DestroyMutex(mLock);
}

void LRUCache::releaseValue(void *value)
{
    if (mRelease)
        mRelease(value);
}

void *LRUCache::get(std::string key)
{
    Locked hold(mLock);
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
        if (it->first == key) {
            // splice relinks the node in place; the key and value are not copied.
            mEntries.splice(mEntries.begin(), mEntries, it);
            return mEntries.front().second;
        }
    }
    return nullptr;
}

void LRUCache::put(std::string key, void *value)
{
    Locked hold(mLock);
    for (auto it = mEntries.begin(); it != mEntries.end();) {
        if (it->first == key) {
            // The old value is released before the new one is stored, so putting the same pointer
            // again would leave a dangling entry.
            releaseValue(it->second);
            it = mEntries.erase(it);
            --mCount;
        } else {
            ++it;
        }
    }
    // With a capacity of 100, a put at 100 entries evicts nothing and leaves 101; the next one
    // drops the oldest and ends at 101 again.
    while (mCount > mCapacity) {
        releaseValue(mEntries.back().second);
        mEntries.pop_back();
        --mCount;
    }
    mEntries.emplace_front(std::move(key), value);
    ++mCount;
}

void LRUCache::clear()
{
    Locked hold(mLock);
    for (auto &entry : mEntries)
        releaseValue(entry.second);
    mEntries.clear();
    mCount = 0;
}

int LRUCache::size()
{
    Locked hold(mLock);
    return mCount;
}
