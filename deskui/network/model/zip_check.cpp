#include "deskui/network/model/zip_check.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndSize = 22;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
constexpr uint16_t kUnicodePathField = 0x7075;
// The field's version byte and the CRC of the header's name come first.
constexpr size_t kUnicodePathHead = 5;

// Reads byte by byte in ZIP's little-endian order, so p needs no alignment: the bytes 50 4b give
// 0x4b50.
uint16_t u16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t u32(const uint8_t *p)
{
    // The casts come before the shifts because a byte of 0x80 or more, shifted by 24 as a plain
    // int, would not fit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Returns false so that a check can store its reason and fail in one statement; why may be null.
bool refuse(std::string *why, const std::string &reason)
{
    if (why)
        *why = reason;
    return false;
}

bool safeEntryName(const std::string &name, const std::string &topFolder, std::string *why)
{
    if (name.empty())
        return refuse(why, "an entry without a name");
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos)
        return refuse(why, "an entry name with a NUL or a backslash");
    if (name[0] == '/')
        return refuse(why, "an absolute path: " + name);
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        std::string step = name.substr(start, end - start);
        if (step == "." || step == "..")
            return refuse(why, "a path with a . or .. step: " + name);
        // Only a folder's trailing slash may leave an empty step.
        if (step.empty() && end != name.size())
            return refuse(why, "a path with an empty step: " + name);
        start = end + 1;
    }
    if (!topFolder.empty() && name.compare(0, topFolder.size() + 1, topFolder + "/") != 0)
        return refuse(why, "an entry outside its folder " + topFolder + ": " + name);
    return true;
}

struct Names {
    const std::string &topFolder;
    std::string *why;
    ZipSummary *summary;

    bool take(const std::string &name)
    {
        if (!safeEntryName(name, topFolder, why))
            return false;
        if (summary)
            summary->names.push_back(name);
        return true;
    }

    // unzip writes an entry under the name of its Unicode path field when
    // it has one, so that name passes the same checks.
    bool takeExtraNames(const uint8_t *extra, size_t length)
    {
        size_t at = 0;
        while (at < length) {
            if (at + 4 > length)
                return refuse(why, "a broken extra field");
            uint16_t id = u16(extra + at), size = u16(extra + at + 2);
            if (at + 4 + size > length)
                return refuse(why, "a broken extra field");
            if (id == kUnicodePathField) {
                if (size < kUnicodePathHead)
                    return refuse(why, "a broken path extra field");
                const char *name = reinterpret_cast<const char *>(extra + at + 4 + kUnicodePathHead);
                if (!take(std::string(name, size - kUnicodePathHead)))
                    return refuse(why, "a path extra field: " + (why ? *why : std::string()));
            }
            at += 4 + size;
        }
        return true;
    }
};

// unzip takes the last end record in the archive's tail, so that one must
// be the end, and a ZIP64 locator before it would override its figures.
bool findEnd(const uint8_t *data, size_t size, size_t *endAt, std::string *why)
{
    size_t lowest = size > kEndSize + 65535 ? size - kEndSize - 65535 : 0;
    size_t end = size - kEndSize;
    while (u32(data + end) != kEndSignature) {
        if (end == lowest)
            return refuse(why, "no end of central directory");
        --end;
    }
    if (end + kEndSize + u16(data + end + 20) != size)
        return refuse(why, "an end of central directory that is not the archive's end");
    if (end >= kZip64LocatorSize && u32(data + end - kZip64LocatorSize) == kZip64LocatorSignature)
        return refuse(why, "a ZIP64 archive");
    *endAt = end;
    return true;
}

bool checkLocalHeader(const uint8_t *data, uint32_t offset, uint32_t compressed, size_t cdOffset, Names &names)
{
    if (uint64_t(offset) + kLocalSize > cdOffset || u32(data + offset) != kLocalSignature)
        return refuse(names.why, "a broken local header");
    const uint8_t *local = data + offset;
    uint16_t nameLength = u16(local + 26), extraLength = u16(local + 28);
    uint64_t dataAt = uint64_t(offset) + kLocalSize + nameLength + extraLength;
    if (dataAt + compressed > cdOffset)
        return refuse(names.why, "an entry's data outside the archive");
    std::string name(reinterpret_cast<const char *>(local + kLocalSize), nameLength);
    return names.take(name) && names.takeExtraNames(local + kLocalSize + nameLength, extraLength);
}
} // namespace

bool checkZipEntries(const uint8_t *data, size_t size, const std::string &topFolder, std::string *why,
                     ZipSummary *summary)
{
    if (summary)
        *summary = ZipSummary();
    if (!data || size < kEndSize)
        return refuse(why, "too short for an archive");
    size_t end = 0;
    if (!findEnd(data, size, &end, why))
        return false;
    const uint8_t *record = data + end;
    uint16_t disk = u16(record + 4), cdDisk = u16(record + 6);
    uint16_t onDisk = u16(record + 8), total = u16(record + 10);
    uint32_t cdSize = u32(record + 12), cdOffset = u32(record + 16);
    if (disk != 0 || cdDisk != 0 || onDisk != total)
        return refuse(why, "a multi-part archive");
    if (total == 0xffff || cdSize == 0xffffffffu || cdOffset == 0xffffffffu)
        return refuse(why, "a ZIP64 archive");
    // unzip takes a gap before the end record for data in front of the
    // archive and shifts every offset by it: a directory read here would
    // not be the one it reads.
    if (uint64_t(cdOffset) + cdSize != end)
        return refuse(why, "a central directory that does not end at the end record");
    Names names{topFolder, why, summary};
    uint64_t declared = 0;
    size_t at = cdOffset;
    const size_t cdEnd = end;
    for (unsigned i = 0; i < total; ++i) {
        if (at + kCentralSize > cdEnd || u32(data + at) != kCentralSignature)
            return refuse(why, "a broken central directory");
        const uint8_t *entry = data + at;
        uint16_t nameLength = u16(entry + 28), extraLength = u16(entry + 30), commentLength = u16(entry + 32);
        uint32_t compressed = u32(entry + 20), uncompressed = u32(entry + 24);
        uint32_t external = u32(entry + 38), localOffset = u32(entry + 42);
        size_t next = at + kCentralSize + nameLength + extraLength + commentLength;
        if (next > cdEnd)
            return refuse(why, "a broken central directory");
        if (compressed == 0xffffffffu || uncompressed == 0xffffffffu || localOffset == 0xffffffffu)
            return refuse(why, "a ZIP64 archive");
        if (u16(entry + 34) != 0)
            return refuse(why, "a multi-part archive");
        std::string name(reinterpret_cast<const char *>(entry + kCentralSize), nameLength);
        if (!names.take(name) || !names.takeExtraNames(entry + kCentralSize + nameLength, extraLength))
            return false;
        // unzip reads Unix mode bits in the upper half of the attributes
        // whatever system the archive names, so every entry's are checked.
        unsigned type = (external >> 16) & S_IFMT;
        if (type == S_IFLNK)
            return refuse(why, "a symbolic link: " + name);
        if (type != 0 && type != S_IFREG && type != S_IFDIR)
            return refuse(why, "a special file: " + name);
        if (!checkLocalHeader(data, localOffset, compressed, cdOffset, names))
            return false;
        declared += uncompressed;
        at = next;
    }
    if (at != cdEnd)
        return refuse(why, "entries beyond the counted ones");
    if (summary)
        summary->declaredBytes = declared;
    return true;
}

bool checkZipFile(const std::string &path, const std::string &topFolder, std::string *why, ZipSummary *summary)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return refuse(why, "cannot open " + path);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        close(fd);
        return refuse(why, "not a regular non-empty file");
    }
    void *map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED)
        return refuse(why, "cannot map " + path);
    bool ok = checkZipEntries(static_cast<const uint8_t *>(map), static_cast<size_t>(st.st_size), topFolder, why,
                              summary);
    munmap(map, static_cast<size_t>(st.st_size));
    return ok;
}
