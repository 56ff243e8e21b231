#pragma once
// Folder trees of the store: removal without following links, the checks of
// an unpacked tree, and the crash-safe move of an unpacked folder into place.
#include <cstdint>
#include <string>

// Removes path and everything below it; links are removed, never followed.
// 0, or -1 when something could not be removed.
int removeTree(const std::string &path);
// True when a symbolic link (or anything but files and folders) lies below path.
bool treeHoldsLinks(const std::string &path);
// The sizes of the regular files below path, added up.
uint64_t treeFileBytes(const std::string &path);
// The bytes an unprivileged writer may still put on path's file system;
// 0 when that cannot be told.
uint64_t freeBytesAt(const std::string &path);
// True when folder holds one entry, a real folder (no link) named name.
bool holdsOnlyFolder(const std::string &folder, const std::string &name);

// The prefixes of the folders an install leaves beside the installed ones
// while it runs: the unpacked archive and the replaced folder.
#define UNPACK_FOLDER_PREFIX ".unpack-"
#define REPLACED_FOLDER_PREFIX ".old-"

// Puts the folder from at to, in place of what is there. The old folder is
// first moved under its own name into a fresh ".old-XXXXXX" beside to, so
// that a kill between the two renames leaves it where
// recoverInterruptedInstalls finds it; it is removed once the new one is in
// place. 0, or -1 (the old folder is then back).
int replaceFolder(const std::string &from, const std::string &to);
// At start, before anything reads folder: a folder an interrupted
// replaceFolder moved aside comes back where no new one took its place, and
// every ".old-" and ".unpack-" folder left by an install is removed. The
// number of folders put back.
int recoverInterruptedInstalls(const std::string &folder);
