#pragma once
// Console types of ROM files by their extension.

// The known ROM extensions, in the order they are tried; each also accepts
// any longer extension that begins with it (".gb" takes ".gbc" and ".gba").
extern const char *const s_suffixes[29];

// The console type of a file name (8 SFC, 10 MD, 12 MS, 7 FC, 11 GBA, 14 PS,
// 9 GB, 13 PCE), or -1. The extension is the text from the last point on,
// compared without regard to case.
int getFileType(const char *name);

// True when the extension (from the last point) begins, without regard to
// case, with prefix (".zip", or one of s_suffixes).
bool extensionBeginsWith(const char *name, const char *prefix);
