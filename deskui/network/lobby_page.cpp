#include "deskui/network/lobby_page.h"

#include "deskui/network/hall_menu.h"
#include "deskui/shell/list_page_registry.h"

namespace {
ListMenu *buildLobbyPage(const ListPageContext &)
{
    auto *lobby = new HallMenu();
    lobby->activate(true);
    return lobby;
}
} // namespace

void registerLobbyPage()
{
    registerListPage(NETWORK_TYPE_LOBBY, {buildLobbyPage, nullptr});
}

ListMenu *newNetplayTabPage()
{
    auto *lobby = new HallMenu();
    // In a tab, L and R change tabs, as in the other tabs' lists.
    lobby->mLRPaging = false;
    lobby->mWrap = false;
    lobby->mShowRowNumber = false;
    lobby->mShowPreview = false;
    lobby->mEmptyTextInList = true;
    lobby->mShowRowThumbs = false;
    return lobby;
}
