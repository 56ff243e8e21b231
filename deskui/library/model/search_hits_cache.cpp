#include "deskui/library/model/search_hits_cache.h"

#include "deskui/library/model/rom_cache_db.h"

#include "common/logger.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

constexpr size_t kMaxKeptLists = 64;

// What tells one committed state of a database file from another: the
// header's change counter (raised by every commit), its page count and
// schema cookie, the file's size, and the table's highest row id (a table
// built anew in a new file starts its ids again).
struct Fingerprint {
    unsigned char header[100] = {};
    sqlite3_int64 size = -1;
    sqlite3_int64 maxId = -1;
    bool operator==(const Fingerprint &other) const
    {
        return size == other.size && maxId == other.maxId && memcmp(header, other.header, sizeof header) == 0;
    }
};

// Two texts per game, folded to small ASCII letters and packed one after
// the other: text t runs from starts[t] to starts[t + 1]. A NULL contains
// nothing and is marked in isNull.
struct KeptList {
    Fingerprint fingerprint;
    std::string bytes;
    std::vector<int> starts{0};
    std::vector<bool> isNull;
};

std::mutex sLock;
std::map<std::string, KeptList> sLists;

inline unsigned char foldAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Read under the read transaction the caller holds, so no commit lands
// between this and the rows read after it. The header is read through the
// connection's own file: opening and closing the file apart would drop the
// connection's locks on it.
int readFingerprint(sqlite3 *db, const std::string &table, Fingerprint *fingerprint)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, ("SELECT max(id) FROM " + table).c_str(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return rc;
    }
    rc = sqlite3_step(stmt);
    fingerprint->maxId = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW)
        return rc;
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return SQLITE_ERROR;
    if (file->pMethods->xFileSize(file, &fingerprint->size) != SQLITE_OK)
        return SQLITE_IOERR;
    if (file->pMethods->xRead(file, fingerprint->header, sizeof fingerprint->header, 0) != SQLITE_OK)
        return SQLITE_IOERR;
    return SQLITE_OK;
}

int loadList(sqlite3 *db, const std::string &table, const char *sortKey, KeptList *list)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(
        db, ("SELECT " + std::string(sortKey) + ", opinyin FROM " + table + " WHERE type = 0").c_str(), -1, &stmt,
        nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return rc;
    }
    list->bytes.clear();
    list->starts.assign(1, 0);
    list->isNull.clear();
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < 2; ++c) {
            const unsigned char *text = sqlite3_column_text(stmt, c);
            const int length = text ? sqlite3_column_bytes(stmt, c) : 0;
            for (int i = 0; i < length; ++i)
                list->bytes += static_cast<char>(foldAscii(text[i]));
            list->starts.push_back(static_cast<int>(list->bytes.size()));
            list->isNull.push_back(!text);
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// What the contains_nocase SQL function finds, one game counted once: one
// search through all the folded texts at once, each hit then placed in its
// text; a hit across two texts is not one.
int countIn(const KeptList &list, const std::string &search)
{
    const size_t texts = list.isNull.size();
    if (search.empty()) {
        int hits = 0;
        for (size_t t = 0; t + 1 < texts; t += 2)
            hits += !list.isNull[t] || !list.isNull[t + 1];
        return hits;
    }
    std::string needle = search;
    for (char &c : needle)
        c = static_cast<char>(foldAscii(static_cast<unsigned char>(c)));
    const char *base = list.bytes.data();
    const size_t size = list.bytes.size();
    int hits = 0;
    size_t text = 0;
    size_t from = 0;
    while (from + needle.size() <= size) {
        const void *found = memmem(base + from, size - from, needle.data(), needle.size());
        if (!found)
            break;
        const size_t at = static_cast<const char *>(found) - base;
        while (text + 1 < list.starts.size() && static_cast<size_t>(list.starts[text + 1]) <= at)
            ++text;
        if (at + needle.size() <= static_cast<size_t>(list.starts[text + 1])) {
            ++hits;
            // On to the next game's first text.
            const size_t next = (text / 2 + 1) * 2;
            if (next >= texts)
                break;
            from = list.starts[next];
            text = next;
        } else {
            from = at + 1;
        }
    }
    return hits;
}

} // namespace

int countSearchHitsKept(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &search,
                        int *rc)
{
    int dummy;
    if (!rc)
        rc = &dummy;
    const char *file = sqlite3_db_filename(db, "main");
    // A database of no file, or one inside a transaction of its caller, is
    // counted by the statement itself.
    if (!file || !*file || !sqlite3_get_autocommit(db))
        return countSearchHitsPlain(db, table, sortKey, search, rc);
    const std::string name = std::string(file ? file : "") + '\n' + table + '\n' + sortKey;
    *rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (*rc != SQLITE_OK) {
        oprintf("db exec at %d fail: %s\n", __LINE__, sqlite3_errmsg(db));
        return -1;
    }
    Fingerprint now;
    *rc = readFingerprint(db, table, &now);
    int hits = -1;
    if (*rc == SQLITE_OK) {
        std::lock_guard<std::mutex> guard(sLock);
        auto found = sLists.find(name);
        if (found == sLists.end() || !(found->second.fingerprint == now)) {
            if (found == sLists.end() && sLists.size() >= kMaxKeptLists)
                sLists.clear();
            KeptList &list = sLists[name];
            *rc = loadList(db, table, sortKey, &list);
            list.fingerprint = now;
            if (*rc != SQLITE_OK)
                sLists.erase(name);
            found = sLists.find(name);
        }
        if (*rc == SQLITE_OK)
            hits = countIn(found->second, search);
    }
    if (*rc != SQLITE_OK)
        oprintf("db exec at %d fail: %s\n", __LINE__, sqlite3_errmsg(db));
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return hits;
}

void forgetKeptSearchInitials()
{
    std::lock_guard<std::mutex> guard(sLock);
    sLists.clear();
}
