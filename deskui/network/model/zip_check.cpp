/*
 * Checks from its central directory that an archive is in one part, that its entry names are
 * relative and stay below a given folder, and that Unix entries are plain files or folders;
 * nothing is unpacked. checkZipFile maps the file and hands the bytes to checkZipEntries, which
 * finds the end record from the back and walks the entries it counts. The first rule broken ends
 * the walk, with the reason in *why.
 */
#include "deskui/network/model/zip_check.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr size_t kEndSize = 22;
constexpr size_t kCentralSize = 46;
constexpr unsigned kHostUnix = 3;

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
    // For "a/b/" the steps are "a", "b" and an empty one at start 4, the length of the name, which
    // passes as the trailing slash. In "a//b" the empty step ends at 2, before the end, and is
    // refused.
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
    // The slash belongs to the comparison: folder "app" admits "app/x" but not "apple/x". An empty
    // topFolder turns this test off.
    if (!topFolder.empty() && name.compare(0, topFolder.size() + 1, topFolder + "/") != 0)
        return refuse(why, "an entry outside its folder " + topFolder + ": " + name);
    return true;
}
} // namespace

bool checkZipEntries(const uint8_t *data, size_t size, const std::string &topFolder, std::string *why)
{
    if (!data || size < kEndSize)
        return refuse(why, "too short for an archive");
    // The end record is the last one, followed by a comment of at most 65535 bytes.
    size_t lowest = size > kEndSize + 65535 ? size - kEndSize - 65535 : 0;
    size_t end = size - kEndSize;
    while (true) {
        // The signature bytes may also occur inside a comment, so the record's comment length must
        // reach exactly to the end of the data. With 100 bytes and no comment, the first try at 78
        // fits: 78 + 22 + 0 = 100.
        if (u32(data + end) == kEndSignature && end + kEndSize + u16(data + end + 20) == size)
            break;
        if (end == lowest)
            return refuse(why, "no end of central directory");
        --end;
    }
    const uint8_t *record = data + end;
    uint16_t disk = u16(record + 4), cdDisk = u16(record + 6);
    uint16_t onDisk = u16(record + 8), total = u16(record + 10);
    uint32_t cdSize = u32(record + 12), cdOffset = u32(record + 16);
    if (disk != 0 || cdDisk != 0 || onDisk != total)
        return refuse(why, "a multi-part archive");
    // All bits set means that the real value is in ZIP64 records, which are not parsed here.
    if (total == 0xffff || cdSize == 0xffffffffu || cdOffset == 0xffffffffu)
        return refuse(why, "a ZIP64 archive");
    // Added in 64 bits, since 0xfffffff0 + 0x20 would wrap to 0x10 in 32 bits and pass.
    if (uint64_t(cdOffset) + cdSize > end)
        return refuse(why, "a central directory outside the archive");
    size_t at = cdOffset;
    const size_t cdEnd = size_t(cdOffset) + cdSize;
    for (unsigned i = 0; i < total; ++i) {
        // The size test comes first, so the signature and the fixed fields are read only when all
        // 46 bytes lie inside the directory.
        if (at + kCentralSize > cdEnd || u32(data + at) != kCentralSignature)
            return refuse(why, "a broken central directory");
        const uint8_t *entry = data + at;
        unsigned host = u16(entry + 4) >> 8;
        uint16_t nameLength = u16(entry + 28), extraLength = u16(entry + 30), commentLength = u16(entry + 32);
        uint32_t external = u32(entry + 38);
        size_t next = at + kCentralSize + nameLength + extraLength + commentLength;
        if (next > cdEnd)
            return refuse(why, "a broken central directory");
        std::string name(reinterpret_cast<const char *>(entry + kCentralSize), nameLength);
        if (!safeEntryName(name, topFolder, why))
            return false;
        if (host == kHostUnix) {
            // For entries made on Unix the upper 16 bits hold the file mode: 0xa1ff masked with
            // S_IFMT gives 0xa000, a symbolic link. A type of 0 means that none was stored, and it
            // passes.
            unsigned type = (external >> 16) & S_IFMT;
            if (type == S_IFLNK)
                return refuse(why, "a symbolic link: " + name);
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                return refuse(why, "a special file: " + name);
        }
        at = next;
    }
    // No entry may pass cdEnd, so a difference here means that the walk stopped short and the
    // directory holds more bytes than the count covers.
    if (at != cdEnd)
        return refuse(why, "entries beyond the counted ones");
    return true;
}

bool checkZipFile(const std::string &path, const std::string &topFolder, std::string *why)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return refuse(why, "cannot open " + path);
    struct stat st;
    // Tested on the open descriptor, so the file examined is the one mapped below. An empty file
    // is refused here because mmap fails for a length of 0.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        close(fd);
        return refuse(why, "not a regular non-empty file");
    }
    void *map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid without the descriptor, so one close serves both outcomes of mmap.
    close(fd);
    if (map == MAP_FAILED)
        return refuse(why, "cannot map " + path);
    bool ok = checkZipEntries(static_cast<const uint8_t *>(map), static_cast<size_t>(st.st_size), topFolder, why);
    munmap(map, static_cast<size_t>(st.st_size));
    return ok;
}
