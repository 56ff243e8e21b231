/*
 * Turns rows filled in place by the caller into table inserts done on a second thread. The caller
 * takes nextRow(), fills it and calls queueRow(); a full batch passes to the thread through
 * handOver(), and flush() passes on a partly filled one and waits. The batches form a ring steered
 * by two counters, mHanded and mWritten, which are guarded by mLock together with the totals. A
 * batch belongs to one side at a time, so its rows are touched without the lock.
 */
#include "deskui/library/model/rom_row_inserter.h"
#include "deskui/library/model/library_clock.h"

#include <cstdio>

namespace {

// Row i of a batch binds from offset i * 8, so row 2 takes parameters 17 to 24; the number must
// match the column list in insertStatement.
constexpr int kColumns = 8;

std::string insertStatement(const std::string &table, size_t rows)
{
    std::string sql = "INSERT INTO " + table + " (disp,path,imgpath,type,ppath,pinyin,cpinyin,opinyin) VALUES ";
    for (size_t i = 0; i < rows; ++i)
        sql += i ? ",(?,?,?,?,?,?,?,?)" : "(?,?,?,?,?,?,?,?)";
    return sql;
}

void bindText(sqlite3_stmt *stmt, int column, const std::string &text)
{
    // SQLITE_STATIC makes the library keep the pointer without copying, so the text must stay
    // unchanged until the statement has run. An empty string is bound as empty text, not NULL.
    sqlite3_bind_text(stmt, column, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

} // namespace

RomRowInserter::RomRowInserter(sqlite3 *db, const std::string &table) : mDb(db)
{
    if (!db)
        return;
    if (sqlite3_prepare_v2(db, insertStatement(table, 1).c_str(), -1, &mOne, nullptr) != SQLITE_OK) {
        fprintf(stderr, "db exec at %d error: %s\n", __LINE__, sqlite3_errmsg(db));
        sqlite3_finalize(mOne);
        mOne = nullptr;
        return;
    }
    // Without the batch statement rows go one by one.
    if (sqlite3_prepare_v2(db, insertStatement(table, kBatch).c_str(), -1, &mMany, nullptr) != SQLITE_OK) {
        sqlite3_finalize(mMany);
        mMany = nullptr;
    }
    // Started last, since the thread reads mOne and mMany without the lock.
    mWriter = std::thread([this] { writeLoop(); });
}

RomRowInserter::~RomRowInserter()
{
    if (mWriter.joinable()) {
        {
            std::lock_guard<std::mutex> guard(mLock);
            mStop = true;
        }
        mChanged.notify_all();
        mWriter.join();
    }
    sqlite3_finalize(mOne);
    sqlite3_finalize(mMany);
}

void RomRowInserter::bind(sqlite3_stmt *stmt, int first, const RomRow &row)
{
    bindText(stmt, first + 1, row.disp);
    bindText(stmt, first + 2, row.path);
    bindText(stmt, first + 3, row.imgpath);
    sqlite3_bind_int(stmt, first + 4, row.type);
    bindText(stmt, first + 5, row.ppath);
    bindText(stmt, first + 6, row.pinyin);
    bindText(stmt, first + 7, row.cpinyin);
    bindText(stmt, first + 8, row.opinyin);
}

bool RomRowInserter::runOne(const RomRow &row)
{
    bind(mOne, 0, row);
    const int rc = sqlite3_step(mOne);
    sqlite3_reset(mOne);
    if (rc != SQLITE_DONE) {
        fprintf(stderr, "db exec at %d error: %s\n", __LINE__, sqlite3_errmsg(mDb));
        return false;
    }
    return true;
}

void RomRowInserter::queueRow(int *counted)
{
    if (!mOne)
        return;
    Batch &batch = mBatches[mFilling];
    batch.counters[batch.count++] = counted;
    if (batch.count == kBatch)
        handOver();
}

void RomRowInserter::handOver()
{
    std::unique_lock<std::mutex> guard(mLock);
    ++mHanded;
    mChanged.notify_all();
    // The next batch to fill is free once the writer is done with it.
    mChanged.wait(guard, [this] { return mHanded - mWritten < kBatches; });
    // With 5 handed and 1 written the caller has to wait, because slot 5 % 4 = 1 is the one still
    // being written; at 2 written it is free.
    mFilling = mHanded % kBatches;
    mBatches[mFilling].count = 0;
}

void RomRowInserter::flush()
{
    if (!mOne)
        return;
    if (mBatches[mFilling].count > 0)
        handOver();
    std::unique_lock<std::mutex> guard(mLock);
    mChanged.wait(guard, [this] { return mWritten == mHanded; });
}

int RomRowInserter::inserted()
{
    std::lock_guard<std::mutex> guard(mLock);
    return mInserted;
}

int64_t RomRowInserter::insertUs()
{
    std::lock_guard<std::mutex> guard(mLock);
    return mInsertUs;
}

void RomRowInserter::writeLoop()
{
    std::unique_lock<std::mutex> guard(mLock);
    for (;;) {
        mChanged.wait(guard, [this] { return mStop || mWritten < mHanded; });
        // The stop flag alone does not end the loop: batches already handed over are written
        // first.
        if (mWritten == mHanded)
            return;
        Batch &batch = mBatches[mWritten % kBatches];
        // Unlocked so the caller can go on meanwhile, and because write() takes mLock itself;
        // mWritten rises only afterwards, which keeps this slot from being refilled during the
        // write.
        guard.unlock();
        write(batch);
        guard.lock();
        ++mWritten;
        mChanged.notify_all();
    }
}

void RomRowInserter::write(Batch &batch)
{
    const int64_t start = libraryNowUs();
    int inserted = 0;
    bool done = false;
    if (mMany && batch.count == kBatch) {
        for (size_t i = 0; i < batch.count; ++i)
            bind(mMany, static_cast<int>(i) * kColumns, batch.rows[i]);
        // A statement is all or nothing: when it fails, none of its rows is
        // in, and they are tried one by one so that each failure is its own.
        done = sqlite3_step(mMany) == SQLITE_DONE;
        sqlite3_reset(mMany);
        if (done) {
            inserted = static_cast<int>(batch.count);
            for (size_t i = 0; i < batch.count; ++i)
                if (batch.counters[i])
                    ++*batch.counters[i];
        }
    }
    // Also the path of a short batch: 40 rows flushed go as one statement of 32 and then 8 single
    // ones.
    if (!done) {
        for (size_t i = 0; i < batch.count; ++i) {
            if (!runOne(batch.rows[i]))
                continue;
            ++inserted;
            if (batch.counters[i])
                ++*batch.counters[i];
        }
    }
    // The statements point at the rows' texts, which the next rows reuse.
    if (mMany)
        sqlite3_clear_bindings(mMany);
    sqlite3_clear_bindings(mOne);
    const int64_t spent = libraryNowUs() - start;
    std::lock_guard<std::mutex> guard(mLock);
    mInserted += inserted;
    mInsertUs += spent;
}
