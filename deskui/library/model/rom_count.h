#pragma once
// The quick count of the games under a ROM folder, the total the progress
// screen shows before a build. It only lists folders and asks each entry's
// kind, at every depth, so it is an estimate of what a scan will add.

using CountFilter = bool (*)(const char *name, const char *folder);

// ROM files (a known console type or a ".zip"), never "[BIOS]" files or the
// Neo Geo BIOS archives. The folder is not looked at.
bool count_filter(const char *name, const char *folder);

// Counted files under folder at any depth, plus one for every sub-folder
// holding at least one. Symbolic links are followed, but a folder reached a
// second time is not counted again, so link cycles end.
int CountNumber(const char *folder, CountFilter filter);
