#include "deskui/network/store_item_window.h"

#include "common/localized_json.h"
#include "common/logger.h"
#include "common/settings_store.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/handoff_file.h"
#include "deskui/library/model/shell_word.h"
#include "deskui/network/model/store_service.h"
#include "deskui/network/store_catalogue.h"
#include "deskui/network/store_menus.h"
#include "deskui/network/store_notice.h"
#include "deskui/shell/actions.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/float_window.h"
#include "deskui/shell/image_loader.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/list_menu.h"
#include "deskui/shell/progress_dialog.h"
#include "deskui/shell/status_bar.h"
#include "deskui/shell/text.h"
#include "deskui/shell/utf8_walk.h"

#include <cstring>

namespace {
constexpr int kTitleDetail = 16;
constexpr int kStrCancel = 45;
constexpr int kStrRemove = 52;
constexpr int kStrOpen = 88;
constexpr int kStrInstall = 137;
constexpr int kStrUninstall = 138;
constexpr int kLineCodePoints = 30;
// The window's content sits below the top bar; the places below are taken
// from the top of the content area.
constexpr int kTop = 80;
constexpr int kButtonW = 152;
constexpr int kButtonH = 36;
constexpr int kEndWaitMs = 5000;
const char *const kDefaultIcon = "skin/icon-app-default.png";

// Given to the progress dialog as its action. arg points to the package name, which must stay
// alive until this returns. The app list is read again even when the removal failed, so it shows
// what is really left; the failure itself is only logged, and CODE_BACK is returned either way.
int removeInstalledPackage(void *arg)
{
    const std::string *package = static_cast<const std::string *>(arg);
    int rc = removePackageFolder(package->c_str());
    reloadStoreApps();
    oprintf("after remove:\n");
    for (const auto &app : gAppList)
        oprintf("%s\n", app->package.c_str());
    if (rc != 0)
        oprintf("remove %s failed\n", package->c_str());
    return CODE_BACK;
}

std::string megabytes(double bytes)
{
    char text[32];
    // The size comes in bytes: 5242880 gives "5.00 MB".
    snprintf(text, sizeof(text), "%.2f MB", bytes / 1048576.0);
    return text;
}
} // namespace

std::vector<std::string> splitDescription(const char *text)
{
    std::vector<std::string> lines;
    if (!text)
        return lines;
    const char *p = text;
    // utf8Next moves p past one whole code point, so a cut does not fall inside a multi-byte
    // character. A text of 65 code points gives pieces of 30, 30 and 5. Null and empty text both
    // give no pieces, and the window then has no description page.
    while (*p) {
        const char *start = p;
        for (int n = 0; n < kLineCodePoints && *p; ++n)
            utf8Next(p);
        lines.emplace_back(start, p);
    }
    return lines;
}

bool packageInstalled(const char *package)
{
    // An empty name is turned away before the search, so a store record without a name is not
    // taken for an installed app.
    if (!package || !*package)
        return false;
    int index = 0;
    for (const auto &app : gAppList) {
        oprintf("compare%d %s vs %s\n", index++, app->package.c_str(), package);
        if (app->package == package) {
            oprintf("installed\n");
            return true;
        }
    }
    return false;
}

std::string storeLaunchLine(const std::string &launch)
{
    size_t slash = launch.find_last_of('/');
    // "/apps/demo/run.sh" splits into the folder "/apps/demo" and the file "./run.sh". A path with
    // no slash, with its only slash at the start, or ending in a slash gives an empty string,
    // which openInstalled treats as nothing to launch. The "./" makes the shell run the file from
    // the folder just entered instead of searching PATH, and keeps a name that starts with a dash
    // from being read as an option of chmod.
    if (slash == std::string::npos || slash == 0 || slash + 1 == launch.size())
        return std::string();
    std::string folder = launch.substr(0, slash);
    std::string file = "./" + launch.substr(slash + 1);
    return "cd " + shellQuotedWord(folder) + "; chmod a+x " + shellQuotedWord(file) + "; " +
           shellQuotedWord(file) + " ";
}

StoreItemDetailWindow::StoreItemDetailWindow(const DB_STORE_ITEM *item, const char *category)
    : OrvanisWindow(kTitleDetail, STORE_TYPE_ITEM), mCategory(category ? category : "")
{
    // Without an item mHasItem stays false: draw then stops after the background and confirm does
    // nothing, until restoreState finds the package.
    if (item)
        takePackage(*item);
    mButtonFocused = loadPopupImage("skin/btn-bg-f.png");
    mButtonNormal = loadPopupImage("skin/btn-bg-n.png");
    mProgressBack = loadPopupImage("skin/bg-progress.png");
    mProgressFull = loadPopupImage("skin/progress-Full.png");
    clearPackageProgress();
}

StoreItemDetailWindow::~StoreItemDetailWindow()
{
    // Closing the window ends its download: the job is told to stop, then given up to 5000 ms to
    // do so. The limit keeps a stuck transfer from holding up the close for good.
    if (mJob) {
        oprintf("rx_download_term in ~StoreItemDetailWindow\n");
        cancelDownload(mJob);
        waitForDownloadEnd(mJob, kEndWaitMs);
    }
    delete mIcon;
    delete mButtonFocused;
    delete mButtonNormal;
    delete mProgressBack;
    delete mProgressFull;
}

void StoreItemDetailWindow::takePackage(const DB_STORE_ITEM &item)
{
    mItem = item;
    mHasItem = true;
    delete mIcon;
    mIcon = LoadDownloadedSurfaceSized(isSafePackageName(item.package) ? storeIconPath(item.package).c_str() : nullptr,
                                       80, 80, kDefaultIcon);
    mLines = splitDescription(item.description);
    mInstalled = packageInstalled(item.package);
}

void StoreItemDetailWindow::saveState(cJSON *obj)
{
    cJSON_AddStringToObject(obj, "listpkg", mCategory.c_str());
    cJSON_AddStringToObject(obj, "itempkg", mHasItem ? mItem.package : "");
}

// Finds the saved category and package again by name in the parsed index, so the window shows the
// current record and not an old copy. If either saved value is not a string, nothing changes; if
// the names are not found, no package is taken. The search ends with the first category of that
// name, even when the package is not in it.
void StoreItemDetailWindow::restoreState(cJSON *obj)
{
    const cJSON *list = jsonGetItem(obj, "listpkg");
    const cJSON *item = jsonGetItem(obj, "itempkg");
    if (!cJSON_IsString(list) || !cJSON_IsString(item))
        return;
    mCategory = list->valuestring;
    std::unique_ptr<DB_STORE_SERVER> server = storeParse();
    for (int i = 0; i < server->categoryCount; ++i) {
        const DB_STORE_CATEGORY &category = server->categories[i];
        oprintf("check list pkg[%d]=%s vs %s\n", i, category.package, list->valuestring);
        if (strcmp(category.package, list->valuestring) != 0)
            continue;
        for (int j = 0; j < category.itemCount; ++j) {
            oprintf("check item list[%d]=%s vs %s\n", j, category.items[j].package, item->valuestring);
            if (strcmp(category.items[j].package, item->valuestring) == 0) {
                takePackage(category.items[j]);
                return;
            }
        }
        return;
    }
}

int StoreItemDetailWindow::eventHandling()
{
    return handleCode(wait_event(nullptr));
}

int StoreItemDetailWindow::handleCode(int code)
{
    if (code == CODE_UP || code == CODE_DOWN) {
        if (mInstalled)
            mFocus = 1 - mFocus;
        return -1;
    }
    if (code == CODE_LEFT || code == CODE_RIGHT) {
        if (!mLines.empty())
            mPage = 1 - mPage;
        return -1;
    }
    if ((code == CODE_A || code == CODE_B) && isConfirmCode(code))
        return handleInstallation();
    if (code == CODE_A || code == CODE_B)
        return CODE_BACK;
    if (code == CODE_STORE_INSTALLED) {
        oprintf("package %s installed\n", mItem.package);
        mInstalled = true;
        mFocus = 0;
        reloadStoreApps();
        mDownloading = false;
        mJob.reset();
        return -1;
    }
    if (code == CODE_STORE_FAILED) {
        oprintf("download fail\n");
        mInstalled = false;
        reloadStoreApps();
        mDownloading = false;
        showStoreFailure(downloadFailure(mJob), StoreFetch::Package, downloadShortFolder(mJob));
        mJob.reset();
        return -1;
    }
    return -1;
}

int StoreItemDetailWindow::handleInstallation()
{
    // The description page draws no buttons, so confirm must not start or cancel anything from
    // there.
    if (mPage == 1 || !mHasItem)
        return -1;
    // While a download runs the first button is Cancel and mInstalled is still false, so this case
    // must be tested before Install, or confirm would start a second download.
    if (mFocus == 0 && mDownloading) {
        // Cancel: the download ends; it reports neither installed nor failed.
        oprintf("cancel download %s\n", mItem.package);
        cancelDownload(mJob);
        waitForDownloadEnd(mJob, kEndWaitMs);
        mJob.reset();
        mDownloading = false;
        clearPackageProgress();
        return -1;
    }
    if (mFocus == 0 && !mInstalled) {
        mJob = startPackageDownload(currentStoreAddress(), mItem);
        // A null handle means that no download began, and the button stays Install.
        mDownloading = mJob != nullptr;
        return -1;
    }
    if (mFocus == 0) {
        return openInstalled();
    }
    oprintf("uninstall %s\n", mItem.package);
    mInstalled = false;
    mFocus = 0;
    // The action gets only a pointer to the name and may use it after this method has returned, so
    // the string is static and not a local. It holds one name, that of the latest removal.
    static std::string sRemoving;
    sRemoving = mItem.package;
    clearPopupList();
    gPopupList.push_back(
        new ProgressDialog(kStrRemove, new GeneralAction(removeInstalledPackage, &sRemoving), true));
    return -1;
}

int StoreItemDetailWindow::openInstalled()
{
    const AppItem *found = nullptr;
    // The launch path comes from the catalogue entry, as the store record is only used for its
    // name. CODE_LAUNCH is returned only when a launch line could be built and handlecmd_plain
    // took it with 0; in the other cases the window stays open.
    for (const auto &app : gAppList) {
        if (app->package == mItem.package) {
            found = app.get();
            break;
        }
    }
    if (!found)
        return -1;
    mInstalled = true;
    std::string line = storeLaunchLine(found->launch);
    if (line.empty() || handlecmd_plain(line) != 0)
        return -1;
    oprintf("Load app %s\n", found->launch.c_str());
    return CODE_LAUNCH;
}

void StoreItemDetailWindow::drawButton(int y, bool focused, int label)
{
    OrvaniSurface *image = focused ? mButtonFocused : mButtonNormal;
    // y counts from the top of the content area: 140 puts the button at 80 + 140 = 220 on the
    // screen. The label is drawn even when the image could not be loaded.
    SDL_Rect at = {206, kTop + y, kButtonW, kButtonH};
    if (image)
        image->render(nullptr, &at);
    DrawString(gListFontTxt, at, getLangStr(label), gListColorTxt, ALIGN_CENTER);
}

int StoreItemDetailWindow::draw()
{
    draw_back(getLangStr(kTitleDetail), mType, "", "", "");
    if (!mHasItem)
        return 0;
    if (mPage == 1) {
        // Lines are 22 pixels apart: the first at 80 + 34 = 114, the third at 158.
        for (size_t i = 0; i < mLines.size(); ++i)
            DrawString(gListFontTxt, {15, kTop + 34 + 22 * static_cast<int>(i), 1250, 22}, mLines[i].c_str(), gListColorTxt,
                       ALIGN_LEFT_TOP);
    } else {
        if (mIcon) {
            SDL_Rect at = {15, kTop + 34, 80, 80};
            mIcon->render(nullptr, &at);
        }
        DrawString(gListFontTxt, {110, kTop + 34, 1150, 24}, mItem.label, gListColorTxt, ALIGN_LEFT_MIDDLE);
        DrawString(gListFontSubtxt, {110, kTop + 70, 1150, 24}, mItem.package, gListColorSubtxt, ALIGN_LEFT_MIDDLE);
        if (mDownloading) {
            drawButton(140, true, kStrCancel);
            WGET_MSG progress = packageProgress();
            if (mProgressBack) {
                SDL_Rect at = {16, kTop + 139, mProgressBack->getWidth(), mProgressBack->getHeight()};
                mProgressBack->render(nullptr, &at, true);
            }
            if (mProgressFull && progress.percent > 0) {
                // The full bar is cut, not squeezed: source and target have the same width. For an
                // image 180 pixels wide, 50 percent shows its left 90 pixels. The cap at 100 keeps
                // the source rectangle inside the image.
                int full = mProgressFull->getWidth() * (progress.percent > 100 ? 100 : progress.percent) / 100;
                SDL_Rect from = {0, 0, full, mProgressFull->getHeight()};
                SDL_Rect at = {16, kTop + 139, full, mProgressFull->getHeight()};
                mProgressFull->render(&from, &at);
            }
            char text[64];
            // The two figures come in different units: downloaded needs one division by 1024 to
            // give MB, totalLength is in bytes. 2048 and 4194304 print "2.00 MB/4.00 MB".
            snprintf(text, sizeof(text), "%.2f MB/%.2f MB", progress.downloaded / 1024.0,
                     progress.totalLength / 1048576.0);
            DrawString(gListFontSubtxt, {16, kTop + 175, 180, 24}, text, gListColorSubtxt, ALIGN_LEFT_MIDDLE);
        } else if (mInstalled) {
            drawButton(140, mFocus == 0, kStrOpen);
            drawButton(179, mFocus == 1, kStrUninstall);
            DrawString(gListFontSubtxt, {16, kTop + 140, 180, 34}, megabytes(mItem.size).c_str(), gListColorSubtxt,
                       ALIGN_LEFT_MIDDLE);
        } else {
            drawButton(140, true, kStrInstall);
            DrawString(gListFontSubtxt, {16, kTop + 140, 180, 34}, megabytes(mItem.size).c_str(), gListColorSubtxt,
                       ALIGN_LEFT_MIDDLE);
        }
    }
    // The page as the lists show their position: this one over the count.
    char current[16], pages[16];
    // mPage counts from 0, so the summary reads "1/2", or "1/1" without a description. The two
    // parts meet at x 1256, one aligned right and the other left.
    snprintf(current, sizeof(current), "%d", mPage + 1);
    snprintf(pages, sizeof(pages), "/%d", mLines.empty() ? 1 : 2);
    DrawString(gStatFont, {0, 652, 1256, 60}, current, gStatColorTxt, ALIGN_RIGHT_TOP);
    DrawString(gStatFont, {1256, 652, 24, 60}, pages, gStatColorTxt, ALIGN_LEFT_TOP);
    return 0;
}
