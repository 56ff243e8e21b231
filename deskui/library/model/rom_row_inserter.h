#pragma once
// The rows of a cache build, written in batches: one insert statement for
// many rows instead of one per row. Each statement run costs its start, the
// update of the table's id sequence and the library's locking, more than
// writing a row itself. The batches are written by a thread of the
// inserter's own while the caller goes on reading folders and making the
// next rows.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <vector>

struct RomRow {
    std::string disp, path, imgpath;
    int type = 0;
    std::string ppath, pinyin, cpinyin, opinyin;
};

class RomRowInserter {
public:
    // table is the quoted table name. Check prepared() before adding. From
    // here to the destructor, db is used only through the inserter, except
    // between a flush() and the next queueRow().
    RomRowInserter(sqlite3 *db, const std::string &table);
    // Rows queued and not flushed are dropped.
    ~RomRowInserter();
    RomRowInserter(const RomRowInserter &) = delete;
    RomRowInserter &operator=(const RomRowInserter &) = delete;

    bool prepared() const { return mOne != nullptr; }
    // The row to fill next: every member is set by the caller (its texts
    // keep their storage from an earlier row, so a build allocates little).
    RomRow &nextRow() { return mBatches[mFilling].rows[mBatches[mFilling].count]; }
    // Queues the row filled; once it is inserted, *counted (when given)
    // goes up by one (on the writing thread: read it after flush()). Rows
    // are inserted in the order they are queued, so their ids are the ones
    // inserting them one by one would give.
    void queueRow(int *counted);
    // Inserts every queued row and waits until they are written. A row that
    // cannot be inserted is reported on standard error ("db exec at %d
    // error: %s") and not counted; the others are inserted.
    void flush();
    int inserted();
    int64_t insertUs();

private:
    static constexpr size_t kBatch = 32;
    // Batches being written or waiting for it while one is filled.
    static constexpr size_t kBatches = 4;
    struct Batch {
        std::vector<RomRow> rows{kBatch};
        std::vector<int *> counters = std::vector<int *>(kBatch, nullptr);
        size_t count = 0;
    };
    void handOver();
    void writeLoop();
    void write(Batch &batch);
    void bind(sqlite3_stmt *stmt, int first, const RomRow &row);
    bool runOne(const RomRow &row);

    sqlite3 *mDb;
    sqlite3_stmt *mOne = nullptr;
    sqlite3_stmt *mMany = nullptr;
    std::vector<Batch> mBatches{kBatches};
    size_t mFilling = 0; // the batch the caller fills

    std::mutex mLock;
    std::condition_variable mChanged;
    uint64_t mHanded = 0;  // batches handed to the writer, ever
    uint64_t mWritten = 0; // of them written
    bool mStop = false;
    int mInserted = 0;
    int64_t mInsertUs = 0;
    std::thread mWriter;
};
