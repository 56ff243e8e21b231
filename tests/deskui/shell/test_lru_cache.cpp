// The locked cache: eviction before insertion (capacity + 1 entries kept),
// recency, replacement and the release callback.
#include "deskui/shell/lru_cache.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Runs the cache through puts, gets and clears with heap-allocated strings as values, and checks
// what comes out through the release callback. The callback notes each released text here before
// freeing it, so the order of the list is the order of release. The list is shared by all tests,
// and the fixture empties it before each one.
std::vector<std::string> sReleased;

void recordRelease(void *value)
{
    sReleased.push_back(*static_cast<std::string *>(value));
    delete static_cast<std::string *>(value);
}

void *value(const char *text)
{
    return new std::string(text);
}

std::string at(LRUCache &cache, const char *key)
{
    // A get also refreshes the entry's recency, so where a test calls this matters.
    auto *found = static_cast<std::string *>(cache.get(key));
    return found ? *found : "";
}

class Cache : public testing::Test {
protected:
    void SetUp() override { sReleased.clear(); }
};

TEST_F(Cache, EvictsTheLeastRecentBeforeInserting)
{
    LRUCache cache(recordRelease, 2);
    cache.put("a", value("A"));
    cache.put("b", value("B"));
    cache.put("c", value("C"));
    EXPECT_EQ(cache.size(), 3); // capacity + 1
    EXPECT_TRUE(sReleased.empty());
    // Three entries are already more than the capacity of 2, so "a" goes first and "d" brings the
    // count back to 3.
    cache.put("d", value("D"));
    EXPECT_EQ(sReleased, std::vector<std::string>{"A"});
    EXPECT_EQ(cache.size(), 3);
    EXPECT_EQ(at(cache, "a"), "");
}

TEST_F(Cache, AGetMakesAnEntryTheMostRecent)
{
    LRUCache cache(recordRelease, 2);
    cache.put("a", value("A"));
    cache.put("b", value("B"));
    cache.put("c", value("C"));
    EXPECT_EQ(at(cache, "a"), "A");
    // The get left the order a, c, b from newest to oldest, so "d" pushes out "b" and "e" pushes
    // out "c".
    cache.put("d", value("D"));
    cache.put("e", value("E"));
    EXPECT_EQ(sReleased, (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(at(cache, "a"), "A");
}

TEST_F(Cache, PuttingAKeyAgainReleasesTheOldValue)
{
    LRUCache cache(recordRelease, 5);
    cache.put("a", value("A1"));
    cache.put("b", value("B"));
    cache.put("a", value("A2"));
    EXPECT_EQ(sReleased, std::vector<std::string>{"A1"});
    EXPECT_EQ(cache.size(), 2);
    EXPECT_EQ(at(cache, "a"), "A2");
}

TEST_F(Cache, KeysCompareByteForByte)
{
    LRUCache cache(recordRelease, 5);
    // The explicit length keeps the bytes after the NUL; without it both keys would be "a".
    cache.put(std::string("a\0b", 3), value("1"));
    cache.put(std::string("a\0c", 3), value("2"));
    EXPECT_EQ(cache.size(), 2);
    EXPECT_EQ(*static_cast<std::string *>(cache.get(std::string("a\0c", 3))), "2");
    EXPECT_EQ(cache.get("a"), nullptr);
}

TEST_F(Cache, ClearReleasesEachValueOnceFrontToBack)
{
    {
        LRUCache cache(recordRelease, 3);
        cache.clear();
        EXPECT_TRUE(sReleased.empty());
        cache.put("a", value("A"));
        cache.put("b", value("B"));
        cache.clear();
        EXPECT_EQ(sReleased, (std::vector<std::string>{"B", "A"}));
        EXPECT_EQ(cache.size(), 0);
        cache.put("c", value("C"));
    }
    // The destructor releases what is left.
    EXPECT_EQ(sReleased.back(), "C");
    EXPECT_EQ(sReleased.size(), 3u);
}

TEST_F(Cache, NoCallbackJustForgets)
{
    // The values are static ints, which recordRelease must not delete. Capacity 0 still keeps one
    // entry.
    LRUCache cache(nullptr, 0);
    static int dummy[3];
    cache.put("a", &dummy[0]);
    cache.put("b", &dummy[1]);
    cache.put("c", &dummy[2]);
    EXPECT_EQ(cache.size(), 1);
    EXPECT_EQ(cache.get("c"), &dummy[2]);
}

} // namespace
