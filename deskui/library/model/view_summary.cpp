/*
 * Computes, stores and reads back a digest of one view of a games table: a total, letter groups
 * and position marks. keepViewSummary walks the view once in list order, fills the caller's
 * summary and, if it gets a write transaction, stores the result together with three triggers on
 * the games table. readViewSummary and findPageMark answer from the side tables only while all
 * three triggers exist, because these keep the stored rows in step. The delete trigger corrects
 * counts and marks in place, so its SQL must follow the same sort order, folding and group bounds
 * as walkView.
 */
#include "deskui/library/model/view_summary.h"
#include "deskui/library/model/rom_cache_db.h"

#include "common/logger.h"

#include <cstring>

namespace {

constexpr int kMarkSpacing = kPageMarkSpacing;

const char *const kTriggerSuffixes[] = {"_keep_delete", "_keep_insert", "_keep_update"};

// The unquoted text of a quoted identifier.
std::string unquoted(const std::string &identifier)
{
    // Runs from after the opening quote to before the closing one and takes a doubled quote as
    // one, so "a""b" gives a"b.
    std::string name;
    for (size_t i = 1; i + 1 < identifier.size(); ++i) {
        name += identifier[i];
        if (identifier[i] == '"' && identifier[i + 1] == '"')
            ++i;
    }
    return name;
}

// Only these two keys may be stored: the delete trigger takes OLD.cpinyin for 'cpinyin' and
// OLD.pinyin for anything else, so a view stored under a third key would be corrected by the wrong
// column.
bool knownSortKey(const char *sortKey)
{
    return strcmp(sortKey, "pinyin") == 0 || strcmp(sortKey, "cpinyin") == 0;
}

// The kept rows are current only while all three triggers are on the table:
// a table dropped and made anew (a rebuild, by this build or an older one)
// lost them.
const char *kTriggersPresent = "(SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?4 AND "
                               "name IN (?5, ?6, ?7)) = 3";

// Fills ?4 to ?7 of kTriggersPresent, which leaves ?1 to ?3 to the statement that embeds the
// condition. sqlite_master holds names without their quotes, hence the unquoted table name with
// the suffix put straight after it.
void bindTriggerNames(sqlite3_stmt *stmt, const std::string &table)
{
    const std::string name = unquoted(table);
    sqlite3_bind_text(stmt, 4, name.c_str(), -1, SQLITE_TRANSIENT);
    for (int i = 0; i < 3; ++i)
        sqlite3_bind_text(stmt, 5 + i, (name + kTriggerSuffixes[i]).c_str(), -1, SQLITE_TRANSIENT);
}

// A row remembered from the walk. row counts from 0 in list order; the other fields are the
// columns the view is ordered by, so a page can resume from them.
struct Mark {
    int row;
    sqlite3_int64 type;
    std::string key, disp;
    sqlite3_int64 id;
};

// A run of games whose keys go from character up to, but not including, bound. An empty bound
// means there is no upper end.
struct GroupRange {
    std::string character, bound;
    int count;
};

// Texts compared as the NOCASE collation compares them.
bool foldedBelow(const unsigned char *text, int length, const std::string &bound)
{
    if (bound.empty())
        return true; // a group that runs to the end
    // Only text is folded, so bound must already have its ASCII letters in lower case. "Apple"
    // against "b" compares 'a' with 'b' and is below; "B" against "b" is equal throughout and so
    // is not.
    const size_t n = std::min(static_cast<size_t>(length), bound.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char a = text[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<unsigned char>(a - 'A' + 'a');
        const unsigned char b = static_cast<unsigned char>(bound[i]);
        if (a != b)
            return a < b;
    }
    // When the shared length is equal the shorter text sorts first: "a" is below "ab", but not the
    // other way round.
    return static_cast<size_t>(length) < bound.size();
}

// One walk of the view in list order: its count, folder count, letter
// groups and marks. SQLITE_MISMATCH when a row's type is not a whole number
// or its key or name no text: the triggers' arithmetic on such rows could
// not follow the list's order, so such a view is not summarized.
int walkView(sqlite3 *db, const std::string &table, const std::string &key, const std::string &ppath,
             int *rows, int *folders, std::vector<GroupRange> *groups, std::vector<Mark> *marks)
{
    // type DESC puts folders (1) before games (0), and the delete trigger relies on that when it
    // treats a smaller type as later in the list. key stands in the SQL text because a column name
    // cannot be a bound parameter.
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                ("SELECT type, " + key + ", disp, id FROM " + table + " WHERE ppath = ?1 ORDER BY type "
                                 "DESC, " + key + " COLLATE NOCASE, disp, id")
                                    .c_str(),
                                -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return rc;
    }
    sqlite3_bind_text(stmt, 1, ppath.c_str(), -1, SQLITE_TRANSIENT);
    *rows = *folders = 0;
    bool first = true;
    sqlite3_int64 lastType = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (sqlite3_column_type(stmt, 0) != SQLITE_INTEGER || sqlite3_column_type(stmt, 1) != SQLITE_TEXT ||
            sqlite3_column_type(stmt, 2) != SQLITE_TEXT) {
            rc = SQLITE_MISMATCH;
            break;
        }
        const sqlite3_int64 type = sqlite3_column_int64(stmt, 0);
        const unsigned char *text = sqlite3_column_text(stmt, 1);
        const int length = sqlite3_column_bytes(stmt, 1);
        // Each part of one type (folders, games) starts with a mark, so the
        // mark before a row is always in the row's own part.
        if (*rows % kMarkSpacing == 0 || first || type != lastType) {
            // With 3 folders and 600 games the marks fall on rows 0, 3, 256 and 512: the start,
            // the change of type and the multiples of 256. The texts are copied because SQLite's
            // pointers end with the next step.
            marks->push_back(Mark{*rows, type, std::string(reinterpret_cast<const char *>(text), length),
                                  reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)),
                                  sqlite3_column_int64(stmt, 3)});
        }
        first = false;
        lastType = type;
        ++*rows;
        if (type == 1)
            ++*folders;
        // Only games get letter groups; a row that is neither folder nor game counts in the total
        // alone.
        if (type != 0)
            continue;
        // Along the index the keys come in NOCASE order, so a group is a run
        // of keys below its bound, as the groups' own query counts them.
        if (groups->empty() || !foldedBelow(text, length, groups->back().bound)) {
            const std::string character = groupCharacterOf(std::string(reinterpret_cast<const char *>(text), length));
            groups->push_back(GroupRange{character, groupBoundOf(character), 0});
        }
        ++groups->back().count;
    }
    sqlite3_finalize(stmt);
    // SQLITE_DONE is the one good end of the loop. The mismatch set above and SQLite's own errors
    // pass through, and the outputs then cover just the rows seen so far.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int exec(sqlite3 *db, const std::string &sql)
{
    // sqlite3_exec runs several statements from one string and stops at the first that fails, so
    // the callers can pass whole scripts.
    char *message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        oprintf("db exec at %d fail: %s\n", __LINE__, message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return rc;
}

// The mark of the deleted row itself stays: the next row takes over its number and still sorts
// after the mark's key. Deleting row 256 thus leaves that mark on 256, while one on 512 goes to
// 511. The view's total stays even at 0, since the clean-up only removes rows that have a type. An
// insert or update empties both side tables for every view, not just the one it touches.
std::string triggerSql(const std::string &table)
{
    const std::string groups = besideTable(table, "_groups");
    const std::string marks = besideTable(table, "_marks");
    // sortkey is a column of the side-table row being updated, so one delete corrects the
    // summaries of both sort keys, each by its own key of the deleted row.
    const std::string oldKey = "(CASE sortkey WHEN 'cpinyin' THEN OLD.cpinyin ELSE OLD.pinyin END)";
    // A deleted row leaves the view's count, its group (the folders' or the
    // one whose range holds its key) and moves every mark after it in list
    // order one row up; a group left empty goes, as it would from a count.
    return "CREATE TRIGGER IF NOT EXISTS " + besideTable(table, kTriggerSuffixes[0]) + " AFTER DELETE ON " + table +
           " BEGIN UPDATE " + groups +
           " SET amount = amount - 1 WHERE ppath = OLD.ppath AND (type IS NULL OR (type = 1 AND OLD.type = 1) OR "
           "(type = 0 AND OLD.type = 0 AND " + oldKey + " COLLATE NOCASE >= lo AND " + oldKey +
           " COLLATE NOCASE < hi)); DELETE FROM " + groups +
           " WHERE ppath = OLD.ppath AND type IS NOT NULL AND amount <= 0; UPDATE " + marks +
           " SET rownum = rownum - 1 WHERE ppath = OLD.ppath AND (type < OLD.type OR (type = OLD.type AND "
           "(keytext COLLATE NOCASE, disp, id) > (" + oldKey + ", OLD.disp, OLD.id))); END;"
           "CREATE TRIGGER IF NOT EXISTS " + besideTable(table, kTriggerSuffixes[1]) + " AFTER INSERT ON " + table +
           " BEGIN DELETE FROM " + groups + "; DELETE FROM " + marks + "; END;"
           "CREATE TRIGGER IF NOT EXISTS " + besideTable(table, kTriggerSuffixes[2]) + " AFTER UPDATE ON " + table +
           " BEGIN DELETE FROM " + groups + "; DELETE FROM " + marks + "; END;";
}

bool triggersPresent(sqlite3 *db, const std::string &table)
{
    sqlite3_stmt *stmt = nullptr;
    // A query that fails counts as no triggers, which makes writeSummary clear everything and not
    // keep rows it cannot vouch for.
    bool present = false;
    if (sqlite3_prepare_v2(db, (std::string("SELECT ") + kTriggersPresent).c_str(), -1, &stmt, nullptr) ==
        SQLITE_OK) {
        bindTriggerNames(stmt, table);
        present = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) == 1;
    }
    sqlite3_finalize(stmt);
    return present;
}

// Runs inside the caller's write transaction: the cleared rows, the new rows and the triggers only
// make sense together, and an early return here leaves the undoing to the caller's rollback.
int writeSummary(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &ppath,
                 const ViewSummary &summary, const std::vector<GroupRange> &ranges, int folders,
                 const std::vector<Mark> &marks)
{
    const std::string groupsTable = besideTable(table, "_groups");
    const std::string marksTable = besideTable(table, "_marks");
    int rc = exec(db, "CREATE TABLE IF NOT EXISTS " + groupsTable +
                          " (ppath TEXT NOT NULL, sortkey TEXT NOT NULL, seq INTEGER NOT NULL, type INTEGER, letter "
                          "TEXT, lo TEXT, hi TEXT, amount INTEGER NOT NULL, PRIMARY KEY (ppath, sortkey, seq)) "
                          "WITHOUT ROWID;"
                          "CREATE TABLE IF NOT EXISTS " + marksTable +
                          " (ppath TEXT NOT NULL, sortkey TEXT NOT NULL, seq INTEGER NOT NULL, rownum INTEGER NOT "
                          "NULL, type INTEGER NOT NULL, keytext TEXT NOT NULL, disp TEXT NOT NULL, id INTEGER NOT "
                          "NULL, PRIMARY KEY (ppath, sortkey, rownum, seq)) WITHOUT ROWID");
    if (rc != SQLITE_OK)
        return rc;
    // Without the triggers nothing kept is current, whatever view it is of.
    const bool current = triggersPresent(db, table);
    sqlite3_stmt *stmt = nullptr;
    // The triggers made at the end would let any leftover row pass as current. So when they were
    // absent both tables are emptied completely; otherwise only this view's rows go and the other
    // views keep theirs.
    for (const std::string &side : {groupsTable, marksTable}) {
        rc = sqlite3_prepare_v2(db,
                                ("DELETE FROM " + side + (current ? " WHERE ppath = ?1 AND sortkey = ?2" : "")).c_str(),
                                -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            if (current) {
                sqlite3_bind_text(stmt, 1, ppath.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(stmt, 2, sortKey, -1, SQLITE_STATIC);
            }
            rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        }
        sqlite3_finalize(stmt);
        stmt = nullptr;
        if (rc != SQLITE_OK)
            return rc;
    }

    rc = sqlite3_prepare_v2(db,
                            ("INSERT INTO " + groupsTable +
                             " (ppath, sortkey, seq, type, letter, lo, hi, amount) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                             "?8)")
                                .c_str(),
                            -1, &stmt, nullptr);
    int seq = 0;
    // Each call writes one row under the next seq. Once rc holds an error, later calls do nothing;
    // that also covers a failed prepare above, so a single check after the last call is enough.
    auto group = [&](int type, const std::string *letter, const std::string *lo, const std::string *hi, int amount) {
        if (rc != SQLITE_OK)
            return;
        // A reset keeps the old bindings, so all eight parameters are bound on each call, the null
        // ones too.
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, ppath.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, sortKey, -1, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 3, seq++);
        auto text = [&](int index, const std::string *value) {
            if (value)
                sqlite3_bind_text(stmt, index, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(stmt, index);
        };
        if (type < 0)
            sqlite3_bind_null(stmt, 4);
        else
            sqlite3_bind_int(stmt, 4, type);
        text(5, letter);
        text(6, lo);
        // A group without a bound keeps a blob there: every key is below it
        // in the delete trigger's comparison.
        if (hi && hi->empty())
            sqlite3_bind_zeroblob(stmt, 7, 0);
        else
            text(7, hi);
        sqlite3_bind_int(stmt, 8, amount);
        rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    };
    // The total has to come first: it gets seq 0, by which readViewSummary knows it. The -1 is
    // stored as a null type, which keeps the row out of the delete trigger's clean-up.
    group(-1, nullptr, nullptr, nullptr, summary.rows);
    // The condition below matches the one in keepViewSummary, so a summary read back lists the
    // same groups as the one just computed.
    const std::string directory = "DIRECTORY";
    if (ppath == "." && folders > 0)
        group(1, &directory, nullptr, nullptr, folders);
    for (const GroupRange &range : ranges) {
        // readViewSummary returns only letter; character and bound are stored as lo and hi for the
        // delete trigger's range test.
        const std::string letter = letterOfGroup(range.character);
        group(0, &letter, &range.character, &range.bound, range.count);
    }
    sqlite3_finalize(stmt);
    stmt = nullptr;
    if (rc != SQLITE_OK)
        return rc;

    rc = sqlite3_prepare_v2(db,
                            ("INSERT INTO " + marksTable +
                             " (ppath, sortkey, seq, rownum, type, keytext, disp, id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
                             "?7, ?8)")
                                .c_str(),
                            -1, &stmt, nullptr);
    // A failed prepare skips the loop through rc. Key and name are bound without a copy, as marks
    // outlives every step.
    for (size_t i = 0; i < marks.size() && rc == SQLITE_OK; ++i) {
        const Mark &mark = marks[i];
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, ppath.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, sortKey, -1, SQLITE_STATIC);
        // If a lone folder on row 0 is deleted, the games' first mark moves from row 1 to 0 and
        // shares it with the folder's mark. seq keeps the two apart in the primary key and lets
        // findPageMark prefer the later one.
        sqlite3_bind_int(stmt, 3, static_cast<int>(i));
        sqlite3_bind_int(stmt, 4, mark.row);
        sqlite3_bind_int64(stmt, 5, mark.type);
        sqlite3_bind_text(stmt, 6, mark.key.data(), static_cast<int>(mark.key.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 7, mark.disp.data(), static_cast<int>(mark.disp.size()), SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 8, mark.id);
        rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK)
        return rc;
    // Left to the end because triggersPresent above had to see whether the triggers were there
    // before this call.
    return exec(db, triggerSql(table));
}

} // namespace

std::string besideTable(const std::string &table, const char *suffix)
{
    // Expects a quoted name: the suffix goes before the last character, so "gb_roms" with _marks
    // becomes "gb_roms_marks". The suffix is not escaped and must hold no quote.
    std::string name = table;
    name.insert(name.size() - 1, suffix);
    return name;
}

PageMark::~PageMark()
{
    // sqlite3_value_free accepts null, so a mark that was never filled, or only in part, can be
    // destroyed too.
    for (sqlite3_value *value : {type, key, disp, id})
        sqlite3_value_free(value);
}

int readViewSummary(sqlite3 *db, const std::string &cacheName, const char *sortKey, const std::string &ppath,
                    ViewSummary *summary)
{
    const std::string table = romTableIdentifier(cacheName);
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                ("SELECT seq, letter, amount FROM " + besideTable(table, "_groups") +
                                 " WHERE ppath = ?1 AND sortkey = ?2 AND " + kTriggersPresent + " ORDER BY seq")
                                    .c_str(),
                                -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return rc == SQLITE_ERROR ? SQLITE_NOTFOUND : rc; // no such table yet
    }
    sqlite3_bind_text(stmt, 1, ppath.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, sortKey, -1, SQLITE_STATIC);
    bindTriggerNames(stmt, table);
    summary->groups.clear();
    // Missing triggers make the query return no rows, so nothing is found. An empty view is
    // different: its total is stored as 0 under seq 0 and counts as found.
    bool found = false;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (sqlite3_column_int(stmt, 0) == 0) {
            summary->rows = sqlite3_column_int(stmt, 2);
            found = true;
            continue;
        }
        const unsigned char *letter = sqlite3_column_text(stmt, 1);
        summary->groups.push_back(
            GroupItem{letter ? reinterpret_cast<const char *>(letter) : "", sqlite3_column_int(stmt, 2)});
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return rc;
    return found ? SQLITE_OK : SQLITE_NOTFOUND;
}

int keepViewSummary(sqlite3 *db, const std::string &cacheName, const char *sortKey, const std::string &ppath,
                    ViewSummary *summary)
{
    const std::string table = romTableIdentifier(cacheName);
    // Set before the walk, so a failure leaves -1, which a caller can tell from the 0 of an empty
    // view.
    summary->rows = -1;
    // The walk and what it writes go in one write transaction, so no other
    // connection's change lands between them.
    const bool writing = knownSortKey(sortKey) && sqlite3_get_autocommit(db) &&
                         sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    // writing is false for an unknown sort key, inside a transaction already open on this
    // connection, or when the write lock cannot be had. The walk runs all the same to fill the
    // summary, and the call then ends with SQLITE_READONLY whichever of these it was.
    int rows = 0, folders = 0;
    std::vector<GroupRange> ranges;
    std::vector<Mark> marks;
    int rc = walkView(db, table, sortKey, ppath, &rows, &folders, &ranges, &marks);
    if (rc != SQLITE_OK) {
        if (writing)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    }
    summary->rows = rows;
    summary->groups.clear();
    if (ppath == "." && folders > 0)
        summary->groups.push_back(GroupItem{"DIRECTORY", folders});
    for (const GroupRange &range : ranges)
        summary->groups.push_back(GroupItem{letterOfGroup(range.character), range.count});
    if (!writing)
        return SQLITE_READONLY;
    rc = writeSummary(db, table, sortKey, ppath, *summary, ranges, folders, marks);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // A failure undoes rows, tables and triggers together, while the computed summary stays with
    // the caller. A COMMIT that fails as busy leaves the transaction open, so it needs the
    // rollback as well.
    if (rc != SQLITE_OK) {
        oprintf("keep view summary of %s fail: %s\n", cacheName.c_str(), sqlite3_errstr(rc));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return rc;
}

// With marks on rows 0, 3, 256 and 512, offset 300 gets the one on 256, which leaves 44 rows to
// walk. Pass a fresh mark, as its pointers are overwritten without being freed.
bool findPageMark(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &ppath, int offset,
                  PageMark *mark)
{
    const std::string marks = besideTable(table, "_marks");
    sqlite3_stmt *stmt = nullptr;
    // The last mark at or before the row; of two on one row the later one
    // (the part of the view before it has lost all its rows).
    if (sqlite3_prepare_v2(db,
                           ("SELECT type, keytext, disp, id, rownum FROM " + marks +
                            " WHERE ppath = ?1 AND sortkey = ?2 AND rownum <= ?3 AND " + kTriggersPresent +
                            " ORDER BY rownum DESC, seq DESC LIMIT 1")
                               .c_str(),
                           -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;
    }
    sqlite3_bind_text(stmt, 1, ppath.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, sortKey, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 3, offset);
    bindTriggerNames(stmt, table);
    bool found = sqlite3_step(stmt) == SQLITE_ROW;
    if (found) {
        // The column values end with the statement, so the mark takes copies of its own.
        mark->type = sqlite3_value_dup(sqlite3_column_value(stmt, 0));
        mark->key = sqlite3_value_dup(sqlite3_column_value(stmt, 1));
        mark->disp = sqlite3_value_dup(sqlite3_column_value(stmt, 2));
        mark->id = sqlite3_value_dup(sqlite3_column_value(stmt, 3));
        mark->row = sqlite3_column_int(stmt, 4);
        // sqlite3_value_dup gives null when memory runs out. The mark then counts as not found,
        // and its destructor frees what was copied.
        found = mark->type && mark->key && mark->disp && mark->id;
    }
    sqlite3_finalize(stmt);
    return found;
}
