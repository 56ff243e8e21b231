#pragma once
// The search across all emulators as one virtual list: the hits of each
// emulator with hits form one segment, the segments follow each other in
// the emulator list's order, and a row of the list is a row of one segment.
#include "deskui/library/db_cache_worker.h"
#include "deskui/library/model/emu_item.h"

#include <memory>
#include <string>
#include <vector>

constexpr int kGlobalSearchKind = 23; // what the rows' actions launch as

struct SearchSegment {
    // The opened database, open as long as the segment exists. Page jobs
    // queued for the segment point at it, so a dropped segment's connection
    // is closed under its lock and kept (empty) until the jobs are gone.
    std::shared_ptr<DBCacheConnection> connection;
    std::string table;     // the cache name (romTableIdentifier quotes it)
    int count = 0;         // hits
    EmuItem *emu = nullptr;
    int kind = kGlobalSearchKind;
    std::string keyPrefix; // the rows' cache keys begin with it
};

// One page job: rows [first, first + rows) of one segment.
struct SegmentJob {
    size_t segment;
    int first;
    int rows;
};

// The segment and local index of row r; false when r is outside the list.
bool locateSearchRow(const std::vector<SearchSegment> &segments, int r, size_t *segment, int *local);
// The jobs that load len rows from row index: one per segment the rows
// touch, each confined to its segment.
std::vector<SegmentJob> planSegmentJobs(const std::vector<SearchSegment> &segments, int index, int len);
// Sum of the segments' counts.
int segmentsTotal(const std::vector<SearchSegment> &segments);

// The cache key prefix of an emulator's rows. It names the emulator by its
// ROM folder, so two emulators whose folders (and so tables) share a name
// never share rows.
std::string globalSearchKeyPrefix(const EmuItem &emu);
// The key of one row, as the page jobs store it: prefix, "_", search, "_",
// local index.
std::string globalSearchRowKey(const SearchSegment &segment, const std::string &search, int local);

// Opens the emulator's cache database and counts the games that the search
// text finds. With hits the segment is appended (its database kept open) and
// the hits returned; else the database is closed and 0 returned. A missing
// database is not created.
int openSearchSegment(EmuItem *emu, int kind, const std::string &search, const std::string &language,
                      std::vector<SearchSegment> &segments);
// Closes every segment's database (waiting for a job that runs on it) and
// empties the list; the emptied connections go to retired.
void closeSearchSegments(std::vector<SearchSegment> &segments,
                         std::vector<std::shared_ptr<DBCacheConnection>> &retired);
