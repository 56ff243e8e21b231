#pragma once
// A downloaded archive is outside input: before unzip sees it, its central
// directory and each entry's local header are read here and every name
// unzip may write under checked, so nothing it holds can land outside the
// folder it is meant for.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a check found in an archive it accepted.
struct ZipSummary {
    // The entries' sizes as the central directory declares them, added up.
    uint64_t declaredBytes = 0;
    // Every name unzip may write an entry under: the central directory's,
    // the local header's and any Unicode path extra field's (0x7075).
    std::vector<std::string> names;
};

// True when the archive is whole and every entry is a plain file or folder
// whose every name (see ZipSummary::names) is relative, has no "." or ".."
// step, no empty step, no backslash and no NUL, and begins with topFolder
// followed by "/" (when topFolder is not empty). Symbolic links, multi-part
// and ZIP64 archives, data before the archive or between its parts, and an
// end record unzip could read otherwise are refused. *why gets the reason
// of a refusal; *summary (when given) what an accepted archive holds.
bool checkZipEntries(const uint8_t *data, size_t size, const std::string &topFolder, std::string *why,
                     ZipSummary *summary = nullptr);
// The same on a file.
bool checkZipFile(const std::string &path, const std::string &topFolder, std::string *why,
                  ZipSummary *summary = nullptr);
