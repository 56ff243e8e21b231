#pragma once
// Folder trees of the store: removal without following links, the check of
// an unpacked tree for links, and the move of unpacked entries into place.
#include <string>

// Removes path and everything below it; links are removed, never followed.
// 0, or -1 when something could not be removed.
int removeTree(const std::string &path);
// True when a symbolic link (or anything but files and folders) lies below path.
bool treeHoldsLinks(const std::string &path);
// Moves every entry of from into to, each replacing an entry of the same
// name: the new one is renamed in before the old one is removed, so an
// interrupted move leaves the old or the new entry whole. 0, or -1.
int moveEntriesInto(const std::string &from, const std::string &to);
