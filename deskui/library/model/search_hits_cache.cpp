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

// Two texts per game, packed one after the other; a negative length marks a
// NULL, which contains nothing.
struct KeptList {
    Fingerprint fingerprint;
    std::string bytes;
    std::vector<int> lengths;
};

std::mutex sLock;
std::map<std::string, KeptList> sLists;

inline unsigned char foldAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// The same test as the contains_nocase SQL function.
bool containsNoCase(const unsigned char *text, int length, const unsigned char *needle, int n)
{
    if (length < 0)
        return false;
    if (n == 0)
        return true;
    const unsigned char first = foldAscii(needle[0]);
    for (int i = 0; i + n <= length; ++i) {
        if (foldAscii(text[i]) != first)
            continue;
        int k = 1;
        while (k < n && foldAscii(text[i + k]) == foldAscii(needle[k]))
            ++k;
        if (k == n)
            return true;
    }
    return false;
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
    list->lengths.clear();
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < 2; ++c) {
            const unsigned char *text = sqlite3_column_text(stmt, c);
            const int length = text ? sqlite3_column_bytes(stmt, c) : -1;
            if (text)
                list->bytes.append(reinterpret_cast<const char *>(text), length);
            list->lengths.push_back(length);
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int countIn(const KeptList &list, const std::string &search)
{
    const auto *needle = reinterpret_cast<const unsigned char *>(search.data());
    const int n = static_cast<int>(search.size());
    const auto *text = reinterpret_cast<const unsigned char *>(list.bytes.data());
    int hits = 0;
    for (size_t i = 0; i + 1 < list.lengths.size(); i += 2) {
        const int keyLength = list.lengths[i];
        const int otherLength = list.lengths[i + 1];
        const unsigned char *other = text + (keyLength > 0 ? keyLength : 0);
        if (containsNoCase(text, keyLength, needle, n) || containsNoCase(other, otherLength, needle, n))
            ++hits;
        text = other + (otherLength > 0 ? otherLength : 0);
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
