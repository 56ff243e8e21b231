#pragma once
// A cache database is built in a file beside it and then put in its place
// whole, so that no reader ever opens a half-built cache, and a build cut
// short (a power cut, a card pulled) leaves the old cache as it was.
//
// The build file is "<cache file>-build". Nobody else opens it, so it is
// written without the precautions a shared file needs: its rollback journal
// in memory, no flush per commit, one lock for the whole build. It is
// flushed once before it takes the cache's name.
#include <sqlite3.h>
#include <string>

// Opens a new, empty build file for the cache file at path (a build file
// left behind is removed first). Null when it cannot be made.
sqlite3 *openRomCacheBuild(const std::string &path);
// Closes the build and puts it in the place of the cache file: flushed to
// storage, then renamed over it. When that fails the build file is removed,
// the cache file stays as it was and false is returned.
bool installRomCacheBuild(sqlite3 *build, const std::string &path);
