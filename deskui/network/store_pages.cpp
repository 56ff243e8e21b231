#include "deskui/network/store_pages.h"

#include "common/logger.h"
#include "deskui/library/model/library_job.h"
#include "deskui/library/model/scan_progress.h"
#include "deskui/network/model/store_service.h"
#include "deskui/network/store_catalogue.h"
#include "deskui/network/store_item_window.h"
#include "deskui/network/store_menus.h"
#include "deskui/network/store_notice.h"
#include "deskui/shell/actions.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/list_page_registry.h"
#include "deskui/shell/list_popup.h"
#include "deskui/shell/status_bar.h"
#include "deskui/shell/window.h"
#include "deskui/shell/window_registry.h"

#include <cstring>

// Store events are posted as command codes without translation, so both enums must hold the same
// numbers.
static_assert(int(STORE_EVENT_INSTALLED) == int(CODE_STORE_INSTALLED) &&
                  int(STORE_EVENT_FAILED) == int(CODE_STORE_FAILED) &&
                  int(STORE_EVENT_INDEX_REFRESHED) == int(CODE_STORE_INDEX_REFRESHED) &&
                  int(STORE_EVENT_REDRAW) == int(CODE_REDRAW),
              "the store events are the menu's command codes");

namespace {
constexpr int kTitleStore = 136;
constexpr int kStrRefresh = 53;
constexpr int kStrStoreUrl = 141;
constexpr int kScanningLabel = 120;

// "rombrowser": the index, downloaded when the cache holds none.
int marketUpdateCache(void *)
{
    MarketCacheUpdate(true, currentStoreAddress());
    reloadStoreApps();
    // Cleared last, since the progress drawing is given this flag: the index and the app list are
    // ready before it drops.
    sScanning = false;
    return 0;
}

// The MENU popup's refresh, under a progress dialog.
int updateMarket(void *)
{
    clearIndexFailure();
    storeDownloadIndexAndWait(currentStoreAddress());
    if (gStoreEventSink)
        gStoreEventSink(CODE_STORE_INDEX_REFRESHED);
    return CODE_BACK;
}

} // namespace

std::unique_ptr<DB_STORE_SERVER> fetchStoreIndex(int type)
{
    LibraryJob job;
    bool leaving = false;
    // Before the job starts, so a B pressed at once is not forgotten.
    clearIndexFailure();
    if (job.start("rombrowser", marketUpdateCache, nullptr) == 0) {
        draw_back(getLangStr(kTitleStore), type, "", "", "");
        // The fetch runs on its thread; B ends it and leaves the page.
        drawprogress(getLangStr(kScanningLabel), {610, 360, 70, 10}, {540, 390, 200, 40}, false,
                     BusyCounters{&sScanning, &sScanningCount, &sTotalCount}, [&leaving] {
                         leaving = true;
                         cancelIndexDownload();
                     });
        job.wait();
    }
    if (leaving)
        postCommandEvent(CODE_BACK);
    else
        showStoreFailure(lastIndexFailure(), StoreFetch::Index, lastIndexShortFolder());
    return MarketCacheUpdate(false, currentStoreAddress());
}

namespace {
class OpenServerChooser : public Action {
public:
    int dowork(void *) override
    {
        WindowRequest request;
        request.type = STORE_TYPE_SERVERS;
        request.titleId = kStrStoreUrl;
        // The popup closes first; the loop then pushes the chooser.
        OrvanisWindow *chooser = makeWindow(request);
        // The chooser is made before the popup list is emptied, so if that fails the list is left
        // as it was.
        if (!chooser)
            return CODE_CLOSE;
        clearPopupList();
        gPopupList.push_back(chooser);
        return CODE_CLOSE;
    }
};

ListMenu *buildStoreFront(const ListPageContext &page)
{
    std::unique_ptr<DB_STORE_SERVER> server = fetchStoreIndex(page.type);
    return new MarketMenu(*server, page.type);
}

void storeFrontMenu(const ListPageContext &, ListMenu *)
{
    std::vector<PopupRow> rows = {
        {kStrRefresh, new PopupProgressAction(kStrRefresh, new GeneralAction(updateMarket, nullptr), true), true},
        {kStrStoreUrl, new OpenServerChooser(), true},
    };
    // The popup's size and background follow the number of rows, so a row can be added above
    // without changing this.
    PopupShape shape = popupShapeFor(static_cast<int>(rows.size()));
    pushListPopup(kStrRefresh, shape.background, buildPopupMenu(rows, shape.y, shape.height));
}

ListMenu *buildStoreList(const ListPageContext &page)
{
    // A request without a category name, or with one the index no longer holds, gives no list at
    // all, not an empty one.
    if (page.path.empty())
        return nullptr;
    std::unique_ptr<DB_STORE_SERVER> server = MarketCacheUpdate(false, currentStoreAddress());
    for (int i = 0; i < server->categoryCount; ++i) {
        oprintf("checking pkg[%d]=%s vs %s\n", i, server->categories[i].package, page.path.c_str());
        if (page.path == server->categories[i].package)
            return new StoreListMenu(server->categories[i]);
    }
    return nullptr;
}

ListMenu *buildServerChooser(const ListPageContext &)
{
    return new StoreUrlMenu();
}

OrvanisWindow *makeStoreItem(const WindowRequest &request)
{
    // data must be null or point to a StoreItemRequest, as the cast cannot check it. Null gives a
    // window without a package, which restoreState can fill later.
    const auto *detail = static_cast<const StoreItemRequest *>(request.data);
    return new StoreItemDetailWindow(detail ? detail->item : nullptr, detail ? detail->category : "");
}
} // namespace

void registerStorePages()
{
    // From here on, the events the store sends reach the menu as ordinary command codes.
    gStoreEventSink = postCommandEvent;
    registerListPage(STORE_TYPE_FRONT, {buildStoreFront, storeFrontMenu});
    registerListPage(STORE_TYPE_LIST, {buildStoreList, nullptr});
    registerListPage(STORE_TYPE_SERVERS, {buildServerChooser, nullptr});
    registerWindowType(STORE_TYPE_ITEM, makeStoreItem);
}

void stopStore()
{
    // Needs no job handle, so it works without the detail window that started the download.
    cancelRunningDownload();
}
