#pragma once
// The picture folder of one folder scan, listed once: a scan of 100,000
// games would otherwise ask the file system up to four times per game for
// a picture beside its name.
#include <cstdint>
#include <string>
#include <vector>

class PictureFolder {
public:
    // An empty imgpath has no pictures. A folder that cannot be listed is
    // asked name by name, as without the listing.
    explicit PictureFolder(const std::string &imgpath);
    ~PictureFolder();
    PictureFolder(const PictureFolder &) = delete;
    PictureFolder &operator=(const PictureFolder &) = delete;

    // The first existing of <imgpath>/<disp> with ".png", ".jpg", ".PNG",
    // ".JPG", else the ".png" form; empty without a picture folder. The
    // same answer as asking the file system for each (stat), also on a file
    // system that ignores letter case.
    std::string pathFor(const std::string &disp) const;
    // The same into *path, reusing its storage.
    void pathFor(const std::string &disp, std::string *path) const;

private:
    // Names are looked up exactly and, to find what a file system that
    // ignores letter case would find, by a folded form (ASCII letters made
    // small, every run of other bytes one mark); a folded match alone is
    // then confirmed by the file system.
    struct Table {
        // The names one after the other, each after its length in two bytes.
        std::string bytes;
        // Open addressing: the top half of the name's hash and the place of
        // its length in bytes plus one, 0 for a free slot. A probe compares
        // the hash halves first, so it reads no name that cannot match.
        std::vector<uint64_t> slots;
        size_t names = 0;
        // Adds the name, with the bytes appended after start.
        void endName(size_t start);
        void index();
        // Whether stem followed by ending is one of the names.
        bool contains(const std::string &stem, const char *ending) const;
    };
    bool askFileSystem(const std::string &name) const;

    std::string mFolder;
    int mDir = -1;
    bool mListed = false;
    Table mExact;
    Table mFolded;
    // A listing with links or entries of unknown kind has each exact match
    // confirmed: what stat says of a link is its target's.
    bool mConfirmExact = false;
};
