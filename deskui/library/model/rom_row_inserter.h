#pragma once
// The rows of a cache build, written in batches: one insert statement for
// many rows instead of one per row. Each statement run costs its start, the
// update of the table's id sequence and the library's locking, more than
// writing a row itself.
#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <vector>

struct RomRow {
    std::string disp, path, imgpath;
    int type = 0;
    std::string ppath, pinyin, cpinyin, opinyin;
};

class RomRowInserter {
public:
    // table is the quoted table name. Check prepared() before adding.
    RomRowInserter(sqlite3 *db, const std::string &table);
    ~RomRowInserter();
    RomRowInserter(const RomRowInserter &) = delete;
    RomRowInserter &operator=(const RomRowInserter &) = delete;

    bool prepared() const { return mOne != nullptr; }
    // The row to fill next: every member is set by the caller (its texts
    // keep their storage from an earlier row, so a build allocates little).
    RomRow &nextRow() { return mRows[mQueued]; }
    // Queues the row filled; once it is inserted, *counted (when given)
    // goes up by one. Rows are inserted in the order they are queued, so
    // their ids are the ones inserting them one by one would give.
    void queueRow(int *counted);
    // Inserts every queued row. A row that cannot be inserted is reported
    // on standard error ("db exec at %d error: %s") and not counted; the
    // others are inserted.
    void flush();
    int inserted() const { return mInserted; }
    int64_t insertUs() const { return mInsertUs; }

private:
    static constexpr size_t kBatch = 32;
    void bind(sqlite3_stmt *stmt, int first, const RomRow &row);
    bool runOne(const RomRow &row);

    sqlite3 *mDb;
    sqlite3_stmt *mOne = nullptr;
    sqlite3_stmt *mMany = nullptr;
    std::vector<RomRow> mRows;
    std::vector<int *> mCounters;
    size_t mQueued = 0;
    int mInserted = 0;
    int64_t mInsertUs = 0;
};
