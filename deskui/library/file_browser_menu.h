#pragma once
// The file browser list: the folders and recognised files under a root,
// entered and left with the confirm and back keys, each entry acting through
// its FileAction.
#include "deskui/library/dir_browser.h"

#include "deskui/shell/list_menu.h"
#include "deskui/shell/orvani_surface.h"

#include <string>

class FileBrowserMenu : public ListMenu {
public:
    static constexpr int kRows = 6;
    static constexpr int kRowHeight = 96;

    explicit FileBrowserMenu(const char *root);
    ~FileBrowserMenu() override;

    // The first listing (LoadDir of the root).
    void loadRoot();
    void *getItemByIndex(int index) override;
    int getListNum() override { return mListing ? static_cast<int>(mListing->size()) : 0; }
    int select() override;
    int eventHandling() override;
    void draw() override;

    // Enters the folders of a path below the root and puts the cursor on
    // its last part, as far as they are listed; the zone picker opens on
    // the zone in use this way.
    void openAt(const std::string &relative);
    // What one code does; data is the folder path of code 26.
    int handleBrowserCode(int code, const char *data);

    std::string mRoot;
    DirBrowser mBrowser;
    FileListing *mListing = nullptr; // owned by the browser's cache
    OrvaniSurface *mFileIcon;
    OrvaniSurface *mGameIcon;
    OrvaniSurface *mFolderIcon;
    OrvaniSurface *mFocusBg;
    OrvaniSurface *mNormalBg;
    bool mScrollFocusedLabel = false;

private:
    int goBack();
    void showListing(FileListing *listing);
};

// Thread body ("rombrowser") of the first listing; arg is the menu. Clears
// sScanning at its end.
int prepare_file_browser_thread(void *arg);
