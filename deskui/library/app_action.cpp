/*
 * Launches the app or port behind a row, or opens its detail page.
 */
#include "deskui/library/app_action.h"
#include "deskui/library/game_detail_window.h"
#include "deskui/library/model/launchers.h"

#include "deskui/shell/text_menu_item.h"

int AppAction::dowork(void *)
{
    return loadapp_internal(app, mWinType);
}

int AppAction::showdetail(void *arg, int index)
{
    if (!allowDetail || !app)
        return -1;
    // A null arg is accepted: the page then gets an empty label and no favourite mark.
    auto *item = static_cast<TextMenuItemProvider *>(arg);
    auto *window = new GameDetailWindow(app->label, item ? item->getLabel() : "", app->launch, app->icontop, index,
                                        mWinType, item && item->isFavourite());
    window->setBackground(app->background, app->themecolor, app->effectsh);
    return pushDetailWindow(window);
}
