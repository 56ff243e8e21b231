#pragma once
// The letter groups of a game list view: the L2/R2 jumps go from group to
// group, so the groups follow the same order as the list's page query
// (folders first, then the sort key without regard to case).
#include <sqlite3.h>
#include <string>
#include <vector>

struct GroupItem {
    std::string letter;
    int count = 0;
};

// Fills groups for the view of ppath ("." for the top level): one group per
// upper-cased first character of the sort key of its games, with their
// counts, and at the top level a leading "DIRECTORY" group with the number of
// folder rows when there are any.
void computeLetterGroups(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &ppath,
                         bool chineseKey, std::vector<GroupItem> &groups);

// The pieces of the groups' rule, shared with the kept summary of a view
// (view_summary.h), which must group exactly as this does: a group holds the
// keys from its folded first character up to (not including) its bound.
std::string foldedNoCase(std::string text); // as the NOCASE collation folds
std::string groupCharacterOf(const std::string &key);
// The smallest text above every key that starts with the character; empty
// when there is none (a character of 0xFF bytes only, which no UTF-8 has but
// a card's file name can): that group runs to the end of the view.
std::string groupBoundOf(const std::string &character);
std::string letterOfGroup(const std::string &character); // the group's letter
// The log lines of the groups, a leading "DIRECTORY" group included.
void reportLetterGroups(const std::vector<GroupItem> &groups, bool chineseKey);
