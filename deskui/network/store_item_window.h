#pragma once
// The package detail window (type 32): the package's icon, label, name and
// size, its description on a second page, and Install, or Cancel with the
// progress while it downloads, or Open and Uninstall once installed.
#include "deskui/network/model/store_download.h"
#include "deskui/network/model/store_records.h"
#include "deskui/shell/orvani_surface.h"
#include "deskui/shell/window.h"

#include <memory>
#include <string>
#include <vector>

class StoreItemDetailWindow : public OrvanisWindow {
public:
    // item may be null (a window rebuilt from a saved stack gets its package
    // in restoreState).
    StoreItemDetailWindow(const DB_STORE_ITEM *item, const char *category);
    ~StoreItemDetailWindow() override;

    int eventHandling() override;
    int draw() override;
    void quit() override {}
    void init() override {}
    void saveState(cJSON *obj) override;
    void restoreState(cJSON *obj) override;
    void refresh() override {}

    // Handles one command code as eventHandling does after reading it.
    int handleCode(int code);
    int handleInstallation();

    bool hasPackage() const { return mHasItem; }
    bool installed() const { return mInstalled; }
    bool downloading() const { return mDownloading; }
    int page() const { return mPage; }
    int focus() const { return mFocus; }
    const std::vector<std::string> &lines() const { return mLines; }

private:
    bool mHasItem = false;
    DB_STORE_ITEM mItem{};
    std::string mCategory;
    OrvaniSurface *mIcon = nullptr;
    OrvaniSurface *mButtonFocused = nullptr;
    OrvaniSurface *mButtonNormal = nullptr;
    OrvaniSurface *mProgressBack = nullptr;
    OrvaniSurface *mProgressFull = nullptr;
    std::vector<std::string> mLines;
    int mPage = 0;  // 0 the summary, 1 the description
    int mFocus = 0; // 0 the first button, 1 Uninstall
    bool mInstalled = false;
    bool mDownloading = false;
    DownloadHandle mJob;

    void takePackage(const DB_STORE_ITEM &item);
    void drawButton(int y, bool focused, int label);
    int openInstalled();
};

// The description cut into pieces of 30 code points, without regard to words.
std::vector<std::string> splitDescription(const char *text);
// Whether an app of the catalogue has that package name.
bool packageInstalled(const char *package);
// The launch line of an installed app's launch path: into its folder, the
// file made executable, then run; every outside part one quoted word. ""
// when the path has no folder.
std::string storeLaunchLine(const std::string &launch);
