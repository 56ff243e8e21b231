#pragma once
// The store's lists inside the generic list window: the categories of the
// index (window type 30), the packages of one category (31) and the store
// server chooser (35), with the actions their rows carry.
#include "deskui/network/model/store_records.h"
#include "deskui/shell/action.h"
#include "deskui/shell/text_menu.h"

#include <memory>
#include <string>
#include <vector>

enum StoreWindowType {
    STORE_TYPE_FRONT = 30,
    STORE_TYPE_LIST = 31,
    STORE_TYPE_ITEM = 32,
    STORE_TYPE_SERVERS = 35,
};

// A two-line list of store rows that owns their icons.
class StoreRowsMenu : public TextMenu {
public:
    StoreRowsMenu();
    ~StoreRowsMenu() override;

protected:
    std::vector<OrvaniSurface *> mIcons; // owned
    // A row with its label, second line, 40 x 40 icon of that name and action.
    void addRow(const char *label, const char *subLabel, const char *iconName, Action *action);
    void freeRows();
};

// The categories of the index; on a refreshed index (43) it rebuilds itself.
// When the index cache is discarded (another server chosen) it fetches the
// new index and rebuilds itself.
class MarketMenu : public StoreRowsMenu {
public:
    MarketMenu(const DB_STORE_SERVER &server, int type);
    int eventHandling() override;
    void refresh() override;
    const char *getImgByIndex(int) override { return nullptr; }

private:
    int mType;
    int mCacheGeneration;
    void build(const DB_STORE_SERVER &server);
};

// The index, fetched under the scanning screen of the page of that window
// type when the cache holds none: B there ends the fetch and leaves the
// page, and a failure is told in a notice. User-interface thread.
std::unique_ptr<DB_STORE_SERVER> fetchStoreIndex(int type);

// The packages of one category.
class StoreListMenu : public StoreRowsMenu {
public:
    explicit StoreListMenu(const DB_STORE_CATEGORY &category);
};

// A category row: opens the category's package list.
class MarketAction : public Action {
public:
    explicit MarketAction(const char *category) : mCategory(category) { mWinType = STORE_TYPE_LIST; }
    int dowork(void *) override;
    std::string mCategory;
};

// What a package row hands to the detail window it opens.
struct StoreItemRequest {
    const DB_STORE_ITEM *item;
    const char *category;
};

// A package row: opens its detail window.
class StoreAction : public Action {
public:
    StoreAction(const DB_STORE_ITEM &item, const char *category) : mItem(item), mCategory(category)
    {
        mWinType = STORE_TYPE_LIST;
    }
    int dowork(void *) override;
    int showdetail(void *, int) override { return -1; }
    DB_STORE_ITEM mItem;
    std::string mCategory;
};

// The server chooser: "Default", then the server list by name.
class StoreUrlMenu : public TextMenu {
public:
    StoreUrlMenu();
    ~StoreUrlMenu() override;
    int select() override;
    void draw() override;
    int mInUse = 0; // the row of the server in use
};

// The row of the server chooser in use for an address: the last entry whose
// url begins the address, row 0 for the default address; -1 for neither.
#include "deskui/network/model/store_servers.h"
int storeUrlRowInUse(const char *address, const char *defaultAddress, const std::vector<StoreUrl> &list);

// The category icon or package icon file of the index cache.
std::string storeIconPath(const char *name);

// The store's address now (the settings' choice, else the default).
const char *currentStoreAddress();
