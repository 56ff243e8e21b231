#pragma once
#include <string>

// The picture of a ROM: its path with ".png" in place of the extension,
// moved from under /mnt/SDCARD/Roms to /mnt/SDCARD/Imgs; fallback when the
// path has no "." or that picture is no regular file.
std::string makeThumbPath(const std::string &romPath, const std::string &fallback);
