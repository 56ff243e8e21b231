#pragma once
// Small file-tree and database helpers for the library tests.
#include "deskui/library/model/emu_item.h"

#include <string>
#include <vector>

namespace fixture {

void makeDir(const std::string &path);
// Creates the file with its folders.
void touch(const std::string &path, const std::string &content = "");
void removeTree(const std::string &path);
bool exists(const std::string &path);

using Rows = std::vector<std::vector<std::string>>;
// Every row of a query as text (NULL as "<null>"), opened read-only.
Rows query(const std::string &dbPath, const std::string &sql);

// An emulator of the ROM folder with its picture folder.
EmuItem emulator(const std::string &rompath, const std::string &imgpath = "");

} // namespace fixture
