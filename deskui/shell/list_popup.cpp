/*
 * Builds a popup's row list and puts it in a window on top of the window stack. The y and height
 * from popupShapeFor are meant for buildPopupMenu, whose menu then goes to pushListPopup; that
 * call also records what was shown.
 */
#include "deskui/shell/list_popup.h"

#include "deskui/shell/popup_window.h"
#include "deskui/shell/text_menu_item.h"
#include "deskui/shell/window.h"

ShownPopup gLastListPopup;

// Each row adds 60 pixels of height and moves y up by 30, so the middle stays at 360: 3 rows give
// 270 + 180 / 2.
PopupShape popupShapeFor(int rows)
{
    switch (rows) {
    case 1:
        return {330, 60, "skin/bg-menu-02.png"};
    case 2:
        return {300, 120, "skin/bg-menu-03.png"};
    case 3:
        return {270, 180, "skin/bg-menu-04.png"};
    case 4:
        return {240, 240, "skin/bg-menu-05.png"};
    default:
        return {210, 300, "skin/bg-menu-06.png"};
    }
}

TextMenu *buildPopupMenu(const std::vector<PopupRow> &rows, int y, int height)
{
    TextMenu *menu = new TextMenu("skin/bg-menu-item.png", nullptr, 6, 0);
    menu->mShowRowNumber = false;
    menu->mShowPreview = false;
    menu->mShowListNum = false;
    menu->mFocusBgX = 20;
    menu->mTextAtTop = true;
    // Counting an empty list as one row avoids a division by zero below. Seven rows in a height of
    // 300 get 42 pixels each.
    int count = rows.empty() ? 1 : static_cast<int>(rows.size());
    menu->mListRect = {338, y, 604, height};
    menu->mRowsPerPage = count;
    menu->mItemHeight = height / count;
    for (const PopupRow &row : rows) {
        auto *item = new TextMenuItem("", nullptr, row.action, row.owned);
        item->mLabelId = row.label;
        menu->mItemList.push_back(item);
    }
    return menu;
}

void pushListPopup(int title, const char *background, TextMenu *menu)
{
    gLastListPopup.title = title;
    gLastListPopup.background = background ? background : "";
    gLastListPopup.y = menu->mListRect.y;
    gLastListPopup.height = menu->mListRect.h;
    gLastListPopup.labels.clear();
    // The cast requires every row to be a TextMenuItem, as buildPopupMenu makes them.
    for (TextMenuItemProvider *row : menu->mItemList)
        gLastListPopup.labels.push_back(static_cast<TextMenuItem *>(row)->mLabelId);
    // Without a window stack the menu is deleted here, since the caller has already given it up;
    // the record above remains filled.
    if (!gWinList) {
        delete menu;
        return;
    }
    OrvanisWindow *popup = new PopUpWindow(title, menu, background);
    popup->init();
    gWinList->push_back(popup);
}
