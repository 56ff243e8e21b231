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

void PictureFolder::Table::index()
{
    const size_t names = starts.size() - 1;
    size_t size = 16;
    while (size < names * 2)
        size *= 2;
    slots.assign(size, 0);
    for (size_t i = 0; i < names; ++i) {
        size_t slot = hashOn(kHashStart, bytes.data() + starts[i], starts[i + 1] - starts[i]) & (size - 1);
        while (slots[slot] != 0)
            slot = (slot + 1) & (size - 1);
        slots[slot] = static_cast<uint32_t>(i + 1);
    }
}

bool PictureFolder::Table::contains(const std::string &stem, const char *ending) const
{
    if (slots.empty())
        return false;
    const size_t endingLength = strlen(ending);
    const size_t length = stem.size() + endingLength;
    const size_t mask = slots.size() - 1;
    const uint64_t hash = hashOn(hashOn(kHashStart, stem.data(), stem.size()), ending, endingLength);
    for (size_t slot = hash & mask; slots[slot] != 0; slot = (slot + 1) & mask) {
        const uint32_t i = slots[slot] - 1;
        const char *name = bytes.data() + starts[i];
        if (starts[i + 1] - starts[i] == length && memcmp(name, stem.data(), stem.size()) == 0 &&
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
        mExact.bytes.append(entry->d_name, length);
        mExact.endName();
        appendFolded(&mFolded.bytes, entry->d_name, length);
        mFolded.endName();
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
    if (mDir >= 0)
        return fstatat(mDir, name.c_str(), &st, 0) == 0;
    return stat((mFolder + "/" + name).c_str(), &st) == 0;
}

std::string PictureFolder::pathFor(const std::string &disp) const
{
    if (mFolder.empty())
        return std::string();
    std::string foldedDisp;
    const char *found = nullptr;
    for (const char *ending : kPictureEndings) {
        bool exists;
        if (!mListed) {
            exists = askFileSystem(disp + ending);
        } else if (mExact.contains(disp, ending)) {
            exists = !mConfirmExact || askFileSystem(disp + ending);
        } else {
            if (foldedDisp.empty())
                appendFolded(&foldedDisp, disp.data(), disp.size());
            std::string foldedEnding;
            appendFolded(&foldedEnding, ending, strlen(ending));
            exists = mFolded.contains(foldedDisp, foldedEnding.c_str()) && askFileSystem(disp + ending);
        }
        if (exists) {
            found = ending;
            break;
        }
    }
    std::string path;
    path.reserve(mFolder.size() + disp.size() + 5);
    path.append(mFolder).append("/").append(disp).append(found ? found : ".png");
    return path;
}
