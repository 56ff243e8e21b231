#pragma once
// A downloaded archive is outside input: before unzip sees it, its central
// directory is read here and every entry name checked, so nothing it holds
// can land outside the folder it is meant for.
#include <cstddef>
#include <cstdint>
#include <string>

// True when the archive's directory is whole and every entry is a plain file
// or folder whose path is relative, has no "." or ".." step, no backslash and
// no NUL, and begins with topFolder followed by "/" (when topFolder is not
// empty). Symbolic links, multi-part and ZIP64 archives are refused. *why
// gets the reason of a refusal.
bool checkZipEntries(const uint8_t *data, size_t size, const std::string &topFolder, std::string *why);
// The same on a file.
bool checkZipFile(const std::string &path, const std::string &topFolder, std::string *why);
