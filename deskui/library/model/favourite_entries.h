#pragma once
// The lines of the favourites file (/mnt/SDCARD/Roms/favourite2.json): one
// compact JSON object a line, shown by "order" descending. The menus and
// actions of the Favorites tab are built on these.
#include "deskui/library/model/favourites_file.h"

#include <cstdio>
#include <string>
#include <vector>

// Far above the longest line the menu writes (four paths and a label, each
// control byte escaped to six), so no entry it wrote is ever cut.
constexpr size_t kFavouriteLineMax = 1024 * 1024;

struct FavouriteEntry {
    std::string label;
    std::string launch;
    int type = 0;
    bool isGame = false; // has rompath and imgpath
    std::string rompath;
    std::string imgpath;
    bool hasSublabel = false;
    std::string sublabel;
    bool hasOrder = false;
    int order = 0;
};

// A favourite is one launched thing: its kind, launch command and ROM path.
// Two games of the same name are two favourites.
bool sameFavourite(const FavouriteEntry &a, const FavouriteEntry &b);

// Parses one line; false when it does not parse or lacks a string "label" or
// "launch". A missing "type" is 0.
bool parseFavouriteLine(const char *line, FavouriteEntry *entry);
// Every usable line of the open file, read from its start, in file order.
std::vector<FavouriteEntry> readFavourites(FILE *fp);

// The "order" a new game line gets: 1 + the larger of the number of lines
// that parse and the largest "order" in the file (read from its start).
int nextFavouriteOrder(FILE *fp);

// The line (with its line feed) that adding writes: label, launch, type,
// for a game rompath and imgpath, sublabel, and order when given.
std::string favouriteAddLine(const FavouriteEntry &entry, bool withOrder, int order);
// Appends the entry to the file (created when missing); a game gets the next
// order. Flushes the file systems. 0, or -1 when the file cannot be opened
// or written.
int appendFavourite(const FavouriteEntry &entry, const char *path = FAVOURITES_FILE);

// The order rule: higher "order" first; a line without one counts as 0 and
// comes after every positive order; equal orders keep the file's order.
struct OrderData {
    int order;
    int index;
};
bool customSort(const OrderData &a, const OrderData &b);
// Sorts the entries by the order rule.
void sortFavourites(std::vector<FavouriteEntry> &entries);

// The whole file for these entries in this order: label, launch, for games
// rompath and imgpath, sublabel, type, and order = count - 1 - position.
std::string favouritesFileText(const std::vector<FavouriteEntry> &entries);
// Replaces the file with favouritesFileText, written beside it and renamed
// over it, then flushed; an empty list leaves an empty file. 0 or -1.
int rewriteFavourites(const std::vector<FavouriteEntry> &entries, const char *path = FAVOURITES_FILE);
// Deletes the file. 0 when it was deleted (ClearFavoriteAction empties its
// menu only then), -1 otherwise.
int clearFavourites(const char *path = FAVOURITES_FILE);
