#include "deskui/library/model/picture_folder.h"

#include <cstring>
#include <strings.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kPictureEndings[] = {".png", ".jpg", ".PNG", ".JPG"};

uint64_t hashOf(const char *bytes, size_t length)
{
    uint64_t hash = 1469598103934665603ULL;
    for (size_t i = 0; i < length; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string folded(const std::string &name)
{
    std::string out;
    out.reserve(name.size());
    bool inRun = false;
    for (unsigned char c : name) {
        if (c >= 0x80) {
            if (!inRun)
                out += '\x80';
            inRun = true;
            continue;
        }
        inRun = false;
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    return out;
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

void PictureFolder::Table::add(const std::string &name)
{
    if (starts.empty())
        starts.push_back(0);
    bytes += name;
    starts.push_back(static_cast<uint32_t>(bytes.size()));
}

void PictureFolder::Table::index()
{
    const size_t names = starts.empty() ? 0 : starts.size() - 1;
    size_t size = 16;
    while (size < names * 2)
        size *= 2;
    slots.assign(size, 0);
    for (size_t i = 0; i < names; ++i) {
        size_t slot = hashOf(bytes.data() + starts[i], starts[i + 1] - starts[i]) & (size - 1);
        while (slots[slot] != 0)
            slot = (slot + 1) & (size - 1);
        slots[slot] = static_cast<uint32_t>(i + 1);
    }
}

bool PictureFolder::Table::contains(const std::string &name) const
{
    if (slots.empty())
        return false;
    const size_t mask = slots.size() - 1;
    for (size_t slot = hashOf(name.data(), name.size()) & mask; slots[slot] != 0; slot = (slot + 1) & mask) {
        const uint32_t i = slots[slot] - 1;
        const size_t length = starts[i + 1] - starts[i];
        if (length == name.size() && memcmp(bytes.data() + starts[i], name.data(), length) == 0)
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
        const std::string name(entry->d_name, length);
        mExact.add(name);
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
            mConfirmExact = true;
        mFolded.add(folded(name));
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

bool PictureFolder::exists(const std::string &name) const
{
    if (!mListed)
        return askFileSystem(name);
    if (mExact.contains(name))
        return !mConfirmExact || askFileSystem(name);
    return mFolded.contains(folded(name)) && askFileSystem(name);
}

std::string PictureFolder::pathFor(const std::string &disp) const
{
    if (mFolder.empty())
        return std::string();
    for (const char *ending : kPictureEndings)
        if (exists(disp + ending))
            return mFolder + "/" + disp + ending;
    return mFolder + "/" + disp + ".png";
}
