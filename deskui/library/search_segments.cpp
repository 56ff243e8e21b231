/*
 * Joins the search hits of several databases into one run of row numbers. openSearchSegment
 * appends a segment per database with hits; locateSearchRow and planSegmentJobs add up the counts
 * to turn list rows into local ones, and closeSearchSegments closes the databases again.
 */
#include "deskui/library/search_segments.h"
#include "deskui/library/model/rom_cache_db.h"

#include "common/logger.h"

#include <algorithm>

// With counts 3 and 4, row 5 is past the first segment, so it becomes segment 1, local row 2. On
// false the outputs are left untouched.
bool locateSearchRow(const std::vector<SearchSegment> &segments, int r, size_t *segment, int *local)
{
    if (r < 0)
        return false;
    int start = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (r < start + segments[i].count) {
            *segment = i;
            *local = r - start;
            return true;
        }
        start += segments[i].count;
    }
    return false;
}

// With counts 3 and 4, index 2 and len 5 give {0, 2, 1} and then {1, 0, 4}. Rows past the last
// segment get no job.
std::vector<SegmentJob> planSegmentJobs(const std::vector<SearchSegment> &segments, int index, int len)
{
    std::vector<SegmentJob> jobs;
    if (index < 0 || len <= 0)
        return jobs;
    int start = 0;
    for (size_t i = 0; i < segments.size() && len > 0; ++i) {
        const int end = start + segments[i].count;
        if (index < end) {
            const int first = index - start;
            const int rows = std::min(len, segments[i].count - first);
            jobs.push_back({i, first, rows});
            len -= rows;
            index = end; // the rest starts at the next segment's first row
        }
        start = end;
    }
    return jobs;
}

int segmentsTotal(const std::vector<SearchSegment> &segments)
{
    int total = 0;
    for (const SearchSegment &segment : segments)
        total += segment.count;
    return total;
}

std::string globalSearchKeyPrefix(const EmuItem &emu)
{
    return "global_search_" + emu.rompath;
}

std::string globalSearchRowKey(const SearchSegment &segment, const std::string &search, int local)
{
    return dbCacheKey(segment.keyPrefix, search, local);
}

int openSearchSegment(EmuItem *emu, int kind, const std::string &search, const std::string &language,
                      std::vector<SearchSegment> &segments)
{
    if (!emu || emu->rompath.empty())
        return 0;
    const std::string path = romCacheDbPath(*emu);
    // A search only reads; a missing database must not be left behind empty.
    sqlite3 *db = nullptr;
    if (openRomCacheDb(path, CacheOpen::ReadOnly, &db) != SQLITE_OK)
        return 0;
    const std::string table = romCacheName(emu->rompath);
    const int hits = countSearchHits(db, romTableIdentifier(table), romSortKeyColumn(*emu, language), search);
    // A negative count is treated like no hits, so a segment in the list has at least one row.
    if (hits <= 0) {
        sqlite3_close(db);
        return 0;
    }
    auto connection = std::make_shared<DBCacheConnection>();
    connection->db = db;
    segments.push_back({std::move(connection), table, hits, emu, kind, globalSearchKeyPrefix(*emu)});
    oprintf("%s %d items\n", path.c_str(), hits);
    return hits;
}

void closeSearchSegments(std::vector<SearchSegment> &segments,
                         std::vector<std::shared_ptr<DBCacheConnection>> &retired)
{
    for (SearchSegment &segment : segments) {
        {
            // The handle is closed and cleared under one lock, so whoever takes the lock next
            // finds either an open database or null.
            std::lock_guard<std::mutex> guard(segment.connection->lock);
            sqlite3_close(segment.connection->db);
            segment.connection->db = nullptr;
        }
        retired.push_back(std::move(segment.connection));
    }
    segments.clear();
}
