/*
 * Finds the picture beside a game's name from one listing of the folder. The constructor reads the
 * names into two tables, one exact and one folded, and indexes both once the last name is in.
 * pathFor then tries the endings in order: an exact hit is normally enough, a folded hit is
 * checked with the file system, and a miss in both costs no call. When the listing failed, the
 * file system is asked for each ending tried.
 */
#include "deskui/library/model/picture_folder.h"

#include <cstring>
#include <strings.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kPictureEndings[] = {".png", ".jpg", ".PNG", ".JPG"};

// FNV-1a, continued from hash over more bytes.
uint64_t hashOn(uint64_t hash, const char *bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ULL;
    }
    return hash;
}

constexpr uint64_t kHashStart = 1469598103934665603ULL;

// Appends name folded: ASCII letters small, every run of other bytes one
// mark (a file system that ignores letter case may also fold those, into
// other bytes of another length).
void appendFolded(std::string *out, const char *name, size_t length)
{
    // "CAFÉ.PNG" and "café.png" both become "caf", one mark and ".png", however many bytes the
    // accented letter takes.
    bool inRun = false;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80) {
            if (!inRun)
                *out += '\x80';
            inRun = true;
            continue;
        }
        inRun = false;
        *out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
}

// Only names that may be asked for are kept: those ending in a picture
// ending in any letter case.
bool endsLikePicture(const char *name, size_t length)
{
    if (length < 4)
        return false;
    const char *end = name + length - 4;
    return strcasecmp(end, ".png") == 0 || strcasecmp(end, ".jpg") == 0;
}

} // namespace

void PictureFolder::Table::endName(size_t start)
{
    // The two bytes reserved at start are not part of the name. The low byte goes first, as
    // index() and contains() read it back: a length of 300 is stored as 44, 1.
    const size_t length = bytes.size() - start - 2;
    bytes[start] = static_cast<char>(length & 0xff);
    bytes[start + 1] = static_cast<char>(length >> 8);
    ++names;
}

void PictureFolder::Table::index()
{
    // A power of two, so that a mask can pick the slot, and at least twice the names, so that
    // every probe meets a free slot and ends: 8 names keep 16 slots, 9 get 32.
    size_t size = 16;
    while (size < names * 2)
        size *= 2;
    slots.assign(size, 0);
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
        const uint64_t hash = hashOn(kHashStart, bytes.data() + at + 2, length);
        size_t slot = hash & (size - 1);
        while (slots[slot] != 0)
            slot = (slot + 1) & (size - 1);
        // The low bits of the hash already chose where probing starts, so the top half is kept to
        // tell names apart. The plus one keeps the name at place 0 from looking like a free slot.
        slots[slot] = (hash & 0xffffffff00000000ULL) | (at + 1);
        at += 2 + length;
    }
}

bool PictureFolder::Table::contains(const std::string &stem, const char *ending) const
{
    if (slots.empty())
        return false;
    const size_t endingLength = strlen(ending);
    const size_t length = stem.size() + endingLength;
    const size_t mask = slots.size() - 1;
    // Hashing the ending on from the stem's hash gives the hash of the joined name without
    // building that string.
    const uint64_t hash = hashOn(hashOn(kHashStart, stem.data(), stem.size()), ending, endingLength);
    for (size_t slot = hash & mask; slots[slot] != 0; slot = (slot + 1) & mask) {
        if ((slots[slot] ^ hash) >> 32 != 0)
            continue;
        const size_t at = (slots[slot] & 0xffffffffULL) - 1;
        const char *name = bytes.data() + at + 2;
        const size_t stored = static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
        // Equal hash halves do not prove equal names. Comparing the lengths first also keeps both
        // memcmp calls inside the stored name.
        if (stored == length && memcmp(name, stem.data(), stem.size()) == 0 &&
            memcmp(name + stem.size(), ending, endingLength) == 0)
            return true;
    }
    return false;
}

PictureFolder::PictureFolder(const std::string &imgpath) : mFolder(imgpath)
{
    if (mFolder.empty())
        return;
    mDir = open(mFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mDir < 0)
        return;
    // closedir() closes the descriptor its stream was made from, so the stream gets a duplicate
    // and mDir stays open for fstatat().
    const int listing = dup(mDir);
    DIR *dir = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            close(listing);
        return;
    }
    while (struct dirent *entry = readdir(dir)) {
        const size_t length = strlen(entry->d_name);
        if (!endsLikePicture(entry->d_name, length))
            continue;
        const size_t exactStart = mExact.bytes.size();
        mExact.bytes.append(2, '\0').append(entry->d_name, length);
        mExact.endName(exactStart);
        const size_t foldedStart = mFolded.bytes.size();
        mFolded.bytes.append(2, '\0');
        appendFolded(&mFolded.bytes, entry->d_name, length);
        mFolded.endName(foldedStart);
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
            mConfirmExact = true;
    }
    closedir(dir);
    mExact.index();
    mFolded.index();
    mListed = true;
}

PictureFolder::~PictureFolder()
{
    if (mDir >= 0)
        close(mDir);
}

bool PictureFolder::askFileSystem(const std::string &name) const
{
    struct stat st;
    // Flags of 0 follow links, so this answers as stat() does, without walking the folder's path
    // again.
    if (mDir >= 0)
        return fstatat(mDir, name.c_str(), &st, 0) == 0;
    return stat((mFolder + "/" + name).c_str(), &st) == 0;
}

std::string PictureFolder::pathFor(const std::string &disp) const
{
    std::string path;
    pathFor(disp, &path);
    return path;
}

void PictureFolder::pathFor(const std::string &disp, std::string *path) const
{
    path->clear();
    if (mFolder.empty())
        return;
    std::string foldedDisp;
    const char *found = nullptr;
    for (const char *ending : kPictureEndings) {
        bool exists;
        if (!mListed) {
            exists = askFileSystem(disp + ending);
        } else if (mExact.contains(disp, ending)) {
            // A link whose target is gone is in the listing, yet stat fails on it.
            exists = !mConfirmExact || askFileSystem(disp + ending);
        } else {
            // Folded at the first ending without an exact match and reused for the later ones.
            if (foldedDisp.empty())
                appendFolded(&foldedDisp, disp.data(), disp.size());
            std::string foldedEnding;
            appendFolded(&foldedEnding, ending, strlen(ending));
            // With GAME.PNG listed and Game asked for, the folded forms match as game.png; the
            // file system then finds Game.png only if it ignores letter case.
            exists = mFolded.contains(foldedDisp, foldedEnding.c_str()) && askFileSystem(disp + ending);
        }
        if (exists) {
            found = ending;
            break;
        }
    }
    path->append(mFolder).append("/").append(disp).append(found ? found : ".png");
}
