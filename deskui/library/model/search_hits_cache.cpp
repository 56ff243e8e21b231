#include "deskui/library/model/search_hits_cache.h"

#include "deskui/library/model/rom_cache_db.h"

#include "common/logger.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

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
// nothing and is marked in isNull. The games are kept in the order of a
// search's page (shown name, then id), so the hits come out in page order.
struct KeptList {
    Fingerprint fingerprint;
    std::string bytes;
    std::vector<int> starts{0};
    std::vector<bool> isNull;
    std::vector<sqlite3_int64> ids;
    // False when a shown name is no text: the page order is then SQL's to
    // tell and a page is read by the plain query.
    bool ordered = true;
    // The hits (game positions) of the last search asked, so that the pages
    // of one search do not look for them again.
    std::string lastSearch;
    std::vector<int> lastHits;
    bool haveLastHits = false;
};

// One kept list and the lock of its reading and searching. The map's lock
// is held only to find a slot, so a list read on one thread (the search
// window reading ahead) holds up no other list's key.
struct KeptSlot {
    std::mutex lock;
    KeptList list;
    bool loaded = false;
};

std::mutex sLock;
std::map<std::string, std::shared_ptr<KeptSlot>> sLists;
std::atomic<long> sListReads{0};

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
        db, ("SELECT id, disp, " + std::string(sortKey) + ", opinyin FROM " + table + " WHERE type = 0").c_str(), -1,
        &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return rc;
    }
    // Read in table order, then put in page order.
    struct Game {
        sqlite3_int64 id;
        int dispStart, dispLength;
        int textStart; // its two texts in the unordered copy
    };
    std::vector<Game> games;
    std::string names;
    std::string texts;
    std::vector<int> textStarts{0};
    std::vector<bool> textNull;
    list->ordered = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Game game;
        game.id = sqlite3_column_int64(stmt, 0);
        if (sqlite3_column_type(stmt, 1) != SQLITE_TEXT)
            list->ordered = false;
        const unsigned char *disp = sqlite3_column_text(stmt, 1);
        game.dispStart = static_cast<int>(names.size());
        game.dispLength = disp ? sqlite3_column_bytes(stmt, 1) : 0;
        names.append(reinterpret_cast<const char *>(disp ? disp : reinterpret_cast<const unsigned char *>("")),
                     game.dispLength);
        game.textStart = static_cast<int>(textNull.size());
        for (int c = 2; c < 4; ++c) {
            const unsigned char *text = sqlite3_column_text(stmt, c);
            const int length = text ? sqlite3_column_bytes(stmt, c) : 0;
            for (int i = 0; i < length; ++i)
                texts += static_cast<char>(foldAscii(text[i]));
            textStarts.push_back(static_cast<int>(texts.size()));
            textNull.push_back(!text);
        }
        games.push_back(game);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return rc;
    // What ORDER BY disp, id gives for text: bytes compared as unsigned,
    // a name before the longer ones it begins.
    std::sort(games.begin(), games.end(), [&names](const Game &a, const Game &b) {
        const int common = std::min(a.dispLength, b.dispLength);
        const int order = memcmp(names.data() + a.dispStart, names.data() + b.dispStart, common);
        if (order != 0)
            return order < 0;
        if (a.dispLength != b.dispLength)
            return a.dispLength < b.dispLength;
        return a.id < b.id;
    });
    list->bytes.clear();
    list->bytes.reserve(texts.size());
    list->starts.assign(1, 0);
    list->starts.reserve(textStarts.size());
    list->isNull.clear();
    list->isNull.reserve(textNull.size());
    list->ids.clear();
    list->ids.reserve(games.size());
    for (const Game &game : games) {
        for (int t = game.textStart; t < game.textStart + 2; ++t) {
            list->bytes.append(texts, textStarts[t], textStarts[t + 1] - textStarts[t]);
            list->starts.push_back(static_cast<int>(list->bytes.size()));
            list->isNull.push_back(textNull[t]);
        }
        list->ids.push_back(game.id);
    }
    list->haveLastHits = false;
    list->lastHits.clear();
    return SQLITE_OK;
}

// What the contains_nocase SQL function finds, each game once and in the
// kept order: one search through all the folded texts at once, each hit then
// placed in its text; a hit across two texts is not one.
void findHits(const KeptList &list, const std::string &search, std::vector<int> *games)
{
    games->clear();
    const size_t texts = list.isNull.size();
    if (search.empty()) {
        for (size_t t = 0; t + 1 < texts; t += 2)
            if (!list.isNull[t] || !list.isNull[t + 1])
                games->push_back(static_cast<int>(t / 2));
        return;
    }
    std::string needle = search;
    for (char &c : needle)
        c = static_cast<char>(foldAscii(static_cast<unsigned char>(c)));
    const char *base = list.bytes.data();
    const size_t size = list.bytes.size();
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
            games->push_back(static_cast<int>(text / 2));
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
}

const std::vector<int> &hitsOf(KeptList &list, const std::string &search)
{
    if (!list.haveLastHits || list.lastSearch != search) {
        findHits(list, search, &list.lastHits);
        list.lastSearch = search;
        list.haveLastHits = true;
    }
    return list.lastHits;
}

// Runs use on the kept list of the table, read again first when the file's
// committed state is not the one it was read from. The caller holds a read
// transaction, so the state cannot change under it.
template <typename Use>
int withKeptList(sqlite3 *db, const std::string &table, const char *sortKey, Use use)
{
    const std::string name = std::string(sqlite3_db_filename(db, "main")) + '\n' + table + '\n' + sortKey;
    Fingerprint now;
    int rc = readFingerprint(db, table, &now);
    if (rc != SQLITE_OK)
        return rc;
    std::shared_ptr<KeptSlot> slot;
    {
        std::lock_guard<std::mutex> guard(sLock);
        auto found = sLists.find(name);
        if (found == sLists.end()) {
            if (sLists.size() >= kMaxKeptSearchLists)
                sLists.clear(); // a slot in use lives on with its user
            found = sLists.emplace(name, std::make_shared<KeptSlot>()).first;
        }
        slot = found->second;
    }
    std::lock_guard<std::mutex> guard(slot->lock);
    if (!slot->loaded || !(slot->list.fingerprint == now)) {
        slot->loaded = false;
        ++sListReads;
        rc = loadList(db, table, sortKey, &slot->list);
        if (rc != SQLITE_OK)
            return rc;
        slot->list.fingerprint = now;
        slot->loaded = true;
    }
    use(slot->list);
    return SQLITE_OK;
}

// Whether the kept lists can answer for this connection: a database of no
// file, or one inside a transaction of its caller, is asked by the plain
// statements.
bool keptListUsable(sqlite3 *db)
{
    const char *file = sqlite3_db_filename(db, "main");
    return file && *file && sqlite3_get_autocommit(db);
}

} // namespace

int countSearchHitsKept(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &search,
                        int *rc)
{
    int dummy;
    if (!rc)
        rc = &dummy;
    if (!keptListUsable(db))
        return countSearchHitsPlain(db, table, sortKey, search, rc);
    *rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (*rc != SQLITE_OK) {
        oprintf("db exec at %d fail: %s\n", __LINE__, sqlite3_errmsg(db));
        return -1;
    }
    int hits = -1;
    *rc = withKeptList(db, table, sortKey,
                       [&](KeptList &list) { hits = static_cast<int>(hitsOf(list, search).size()); });
    if (*rc != SQLITE_OK)
        oprintf("db exec at %d fail: %s\n", __LINE__, sqlite3_errmsg(db));
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return hits;
}

bool keptSearchPageIds(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &search,
                       int offset, int rows, std::vector<sqlite3_int64> *ids)
{
    ids->clear();
    const char *file = sqlite3_db_filename(db, "main");
    if (!file || !*file || sqlite3_get_autocommit(db) || offset < 0 || rows < 0)
        return false;
    bool ordered = false;
    const int rc = withKeptList(db, table, sortKey, [&](KeptList &list) {
        ordered = list.ordered;
        if (!ordered)
            return;
        const std::vector<int> &hits = hitsOf(list, search);
        for (int i = offset; i < offset + rows && i < static_cast<int>(hits.size()); ++i)
            ids->push_back(list.ids[hits[i]]);
    });
    return rc == SQLITE_OK && ordered;
}

int readKeptSearchInitials(sqlite3 *db, const std::string &table, const char *sortKey)
{
    if (!keptListUsable(db))
        return SQLITE_MISUSE;
    int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    rc = withKeptList(db, table, sortKey, [](KeptList &) {});
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return rc;
}

long keptSearchInitialsReads()
{
    return sListReads;
}

void forgetKeptSearchInitials()
{
    std::lock_guard<std::mutex> guard(sLock);
    sLists.clear();
}
