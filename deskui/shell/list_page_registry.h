#pragma once
// Pages that are one list inside the generic list window (its frame, bars,
// saved position and back button): a page layer registers the list of its
// window type at start, and the window asks here for every type it does
// not build itself.
#include <string>

class ListMenu;
class OrvanisWindow;

// What the window knows when it builds the list.
struct ListPageContext {
    int type = 0;
    void *data = nullptr;  // not owned
    std::string path;      // the sub-folder of a saved or opened window
    OrvanisWindow *window = nullptr;
};

// The page's list, owned by the window from then on; null for none.
using ListPageBuilder = ListMenu *(*)(const ListPageContext &page);
// The MENU key on the page: opens its context menu, if it has one.
using ListPageMenu = void (*)(const ListPageContext &page, ListMenu *list);

struct ListPage {
    ListPageBuilder build = nullptr;
    ListPageMenu menu = nullptr; // optional
};

// One page per type; registering a type again replaces it.
void registerListPage(int type, ListPage page);
// The page of the type, or null.
const ListPage *findListPage(int type);
// Forgets every page (tests that build their own set).
void clearListPages();
