#pragma once
// The favourites file: one compact JSON object per line. Only the reading
// test and the removal of a deleted game's lines live here; the menus and
// actions that add and rewrite lines are built on top of them.
#include <cstdio>
#include <string>

#define FAVOURITES_FILE "/mnt/SDCARD/Roms/favourite2.json"

// True when a line of the open file (read from its start) holds the path
// between double quotes. A null file gives false.
bool isFavourite(FILE *favourites, const char *path);

// Drops the lines of a deleted game (its ROM path; lines without a label go
// too). Another game of the same name keeps its line. The file is replaced
// only when a line was dropped. Returns the lines dropped.
int removeFavouritesOf(const std::string &rompath);
