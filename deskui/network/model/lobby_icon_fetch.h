#pragma once
// Fetching a host's game picture for a lobby row. The host is a stranger on
// the network: the picture goes to a temporary file beside its place, and the
// caller keeps it only once it decoded as a picture of a sane size.
#include "common/picture_header.h"

#include <cstddef>
#include <string>

// A downloaded picture larger than this is not one a host should send.
constexpr size_t kLobbyIconMaxBytes = 1024 * 1024;
// Nor one wider or higher than this (a small file can claim a huge picture
// that would take all memory to decode).
constexpr int kLobbyIconMaxSide = 4096;

// The temporary files of downloads are named ".lobby-icon." and six
// letters or digits, in the folder of the picture they become.
bool isLobbyIconTemporary(const char *name);
// A menu killed during a download (by the start script, the power key or a
// crash) leaves its temporary file; each download first removes those in
// its folder. Only files untouched for longer than a download may take go,
// so one still being written is never removed. The number removed.
int removeLeftoverLobbyIcons(const std::string &folder);

// Runs wget for url into a fresh temporary file in the folder of localPath
// (created when missing); *tempPath is that file. 0 when the tool ended well
// and the file is there and not too large; -1 otherwise, with nothing left.
int fetchLobbyIcon(const std::string &url, const std::string &localPath, std::string *tempPath);

// The picture file's header is one of those, within kLobbyIconMaxSide.
bool pictureFileSane(const std::string &path);
