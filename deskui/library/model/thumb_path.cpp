/*
 * Derives a picture path from a ROM path by text alone, then checks on disk that it names a
 * regular file.
 */
#include "deskui/library/model/thumb_path.h"

#include <sys/stat.h>

std::string makeThumbPath(const std::string &romPath, const std::string &fallback)
{
    static const std::string kRoms = "/mnt/SDCARD/Roms";
    static const std::string kImgs = "/mnt/SDCARD/Imgs";
    size_t dot = romPath.rfind('.');
    if (dot == std::string::npos)
        return fallback;
    std::string thumb = romPath.substr(0, dot) + ".png";
    // /mnt/SDCARD/Roms/GB/a.gb gives /mnt/SDCARD/Imgs/GB/a.png; a path without the Roms prefix
    // keeps its folder.
    size_t roms = thumb.find(kRoms);
    if (roms != std::string::npos)
        thumb = kImgs + thumb.substr(roms + kRoms.size());
    struct stat st;
    if (stat(thumb.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return thumb;
    return fallback;
}
