#pragma once
// What choosing an entry of the file browser means: entering a folder,
// taking a zone file as the time zone, offering a firmware image, or
// launching a game file.
#include "deskui/shell/action.h"

#include <string>
#include <sys/statvfs.h>

constexpr int kUpgradeFreeMiBMin = 500;

class FileAction : public Action {
public:
    FileAction(std::string path, int type) : path(std::move(path)), type(type) {}
    int dowork(void *item) override;

    std::string path;
    int type; // kFileEntryFile or kFileEntryFolder
};

// Free MiB of a card from its statvfs figures; a card under 256 MiB in all
// counts as full.
long long usableFreeMiB(const struct statvfs &fs);
// Free MiB of /mnt/SDCARD (0 when it cannot be read).
long long sdcardFreeMiB();
// Writes path (no line feed) to /tmp/.try_upgrade_file for the start script
// and returns 62, also when the file cannot be written.
int tryupgrade(const char *path);
// The zone name of a file of the zone tree when its real path lies inside
// the zone folder and is a regular file; empty otherwise.
std::string zoneNameOfFile(const char *path);
// The picture path of a game file of a console type, or of an emulator's
// image folder: the folder, "/", then "/", the base name and ".png".
std::string browserImagePath(const std::string &imageFolder, const char *path);
// The image folder of a console type (5 to 15), or "".
std::string consoleImageFolder(int type);
// Launches a game file chosen in the browser: a console type with a
// built-in launch line through it; otherwise the catalogue emulator whose
// ROM folder holds the file, else the first whose extensions take it. -1
// when nothing can launch it (the menu stays).
int launchBrowsedFile(const char *name, const char *path);
