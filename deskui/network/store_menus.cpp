#include "deskui/network/store_menus.h"

#include "common/logger.h"
#include "common/settings_store.h"
#include "deskui/network/model/store_index.h"
#include "deskui/network/model/store_service.h"
#include "deskui/network/model/file_tree.h"
#include "deskui/network/store_notice.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/image_loader.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/window_registry.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr int kTitleStore = 136;
constexpr int kTitleDetail = 16;
constexpr int kDefaultRow = 109;
const char *const kDefaultIcon = "skin/icon-app-default.png";
} // namespace

const char *currentStoreAddress()
{
    // An unset or empty setting means the default. The result may be gStoreUrl itself, which
    // StoreUrlMenu::select frees, so callers must not keep the pointer.
    return gStoreUrl && *gStoreUrl ? gStoreUrl : kDefaultStoreHost;
}

std::string storeIconPath(const char *name)
{
    return std::string(STORE_CACHE_DIR) + "/icons/" + name + ".png";
}

StoreRowsMenu::StoreRowsMenu()
    : TextMenu("skin/list-item-2line-long-bg-f.png", "skin/list-item-2line-long-bg-n.png", 4, 8)
{
}

StoreRowsMenu::~StoreRowsMenu()
{
    freeRows();
}

void StoreRowsMenu::freeRows()
{
    // The rows go first, because they still point to the icons deleted below.
    freeListItem();
    for (OrvaniSurface *icon : mIcons)
        delete icon;
    mIcons.clear();
}

void StoreRowsMenu::addRow(const char *label, const char *subLabel, const char *iconName, Action *action)
{
    // A name that is not one safe component names no file of the cache.
    OrvaniSurface *icon = LoadDownloadedSurfaceSized(
        isSafePackageName(iconName) ? storeIconPath(iconName).c_str() : nullptr, 40, 40, kDefaultIcon);
    if (icon)
        mIcons.push_back(icon);
    auto *row = new TextMenuItem(label, icon, action, true);
    row->mHasSubLabel = true;
    row->mSubLabel = subLabel;
    mItemList.push_back(row);
}

MarketMenu::MarketMenu(const DB_STORE_SERVER &server, int type) : mType(type), mCacheGeneration(storeCacheGeneration())
{
    build(server);
}

void MarketMenu::refresh()
{
    TextMenu::refresh();
    // The server chooser above discarded the index these rows came from.
    if (mCacheGeneration == storeCacheGeneration())
        return;
    mCacheGeneration = storeCacheGeneration();
    freeRows();
    std::unique_ptr<DB_STORE_SERVER> server = fetchStoreIndex(mType);
    build(*server);
    restorePos(0, 0, 0);
}

void MarketMenu::build(const DB_STORE_SERVER &server)
{
    for (int i = 0; i < server.categoryCount; ++i) {
        const DB_STORE_CATEGORY &category = server.categories[i];
        oprintf("MarketMenu %d %s\n", i, category.label);
        addRow(category.label, category.description, category.package, new MarketAction(category.package));
    }
}

int MarketMenu::eventHandling()
{
    int code = TextMenu::eventHandling();
    if (code == CODE_STORE_INDEX_REFRESHED) {
        showStoreFailure(lastIndexFailure(), StoreFetch::Index, lastIndexShortFolder());
        std::unique_ptr<DB_STORE_SERVER> server = MarketCacheUpdate(false, currentStoreAddress());
        oprintf("market refresh storeserver = %p\n", static_cast<void *>(server.get()));
        freeRows();
        build(*server);
        restorePos(0, 0, 0);
    }
    return code;
}

StoreListMenu::StoreListMenu(const DB_STORE_CATEGORY &category)
{
    for (int i = 0; i < category.itemCount; ++i) {
        const DB_STORE_ITEM &item = category.items[i];
        oprintf("StoreListMenu %d %s\n", i, item.label);
        addRow(item.label, item.package, item.package, new StoreAction(item, category.package));
    }
}

int MarketAction::dowork(void *)
{
    WindowRequest request;
    request.type = STORE_TYPE_LIST;
    request.titleId = kTitleStore;
    // The category travels by name: the package list reads it from the index.
    request.path = mCategory;
    openWindow(request);
    return -1;
}

int StoreAction::dowork(void *)
{
    // detail lives on the stack and points into this action, so it is valid only during
    // openWindow; the detail window copies both parts in its constructor.
    StoreItemRequest detail{&mItem, mCategory.c_str()};
    WindowRequest request;
    request.type = STORE_TYPE_ITEM;
    request.titleId = kTitleDetail;
    request.data = &detail;
    request.path = mCategory;
    openWindow(request);
    return -1;
}

int storeUrlRowInUse(const char *address, const char *defaultAddress, const std::vector<StoreUrl> &list)
{
    if (!address)
        return 0;
    // The default is tested first and wins over the list. Otherwise an entry matches when its url
    // begins the address, and a later match replaces an earlier one: for the address "abc/x", the
    // entries "abc" and "abc/x" give row 2.
    if (strncmp(address, defaultAddress, strlen(defaultAddress)) == 0)
        return 0;
    int row = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        if (strncmp(address, list[i].url.c_str(), list[i].url.size()) == 0)
            row = static_cast<int>(i) + 1;
    }
    return row;
}

StoreUrlMenu::StoreUrlMenu() : TextMenu("skin/list-item-1line-sort-bg-f.png", "skin/list-item-1line-sort-bg-n.png", 6, 0)
{
    // The default takes row 0, so list entry i stands in row i + 1; select subtracts that 1 again.
    mItemList.push_back(new TextMenuItem(getLangStr(kDefaultRow), nullptr, nullptr, false));
    for (const StoreUrl &entry : gStoreUrls)
        mItemList.push_back(new TextMenuItem(entry.name.c_str(), nullptr, nullptr, false));
    mInUse = storeUrlRowInUse(gStoreUrl, kDefaultStoreHost, gStoreUrls);
}

StoreUrlMenu::~StoreUrlMenu() = default;

int StoreUrlMenu::select()
{
    if (mCurrPos < 0 || mCurrPos >= getListNum())
        return -1;
    free(gStoreUrl);
    gStoreUrl = strdup(mCurrPos == 0 ? kDefaultStoreHost : gStoreUrls[mCurrPos - 1].url.c_str());
    oprintf("store url %s\n", gStoreUrl);
    // Even the server in use loses its cache: the front page fetches anew.
    discardStoreCache();
    return CODE_BACK;
}

void StoreUrlMenu::draw()
{
    TextMenu::draw();
    if (mInUse < mPageStart || mInUse > mPageEnd || mInUse >= getListNum())
        return;
    OrvaniSurface *mark = getIconFromCache(mInUse == mCurrPos ? "skin/tick-focused.png" : "skin/wifi-locked.png");
    if (!mark)
        return;
    int row = mInUse - mPageStart;
    int top = mListRect.y + row * (mItemHeight + mYSpaceInList);
    // At the right end of the row's own picture, which is narrower than the list.
    OrvaniSurface *rowImage = mNormalBg ? mNormalBg : mFocusBg;
    int rowRight = mListRect.x + mFocusBgX + (rowImage ? rowImage->getWidth() : mListRect.w - mFocusBgX);
    SDL_Rect at = {rowRight - 10 - mark->getWidth(), top + (mItemHeight - mark->getHeight()) / 2, mark->getWidth(),
                   mark->getHeight()};
    mark->render(nullptr, &at);
}
