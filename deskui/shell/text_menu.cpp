#include "deskui/shell/text_menu.h"

TextMenu::~TextMenu()
{
    for (TextMenuItemProvider *item : mItemList)
        delete item;
    mItemList.clear();
}

void *TextMenu::getItemByIndex(int index)
{
    // Bounded by this list's own items: a subclass may count its rows in a
    // container of its own (the settings pages do).
    if (index < 0 || index >= static_cast<int>(mItemList.size()))
        return nullptr;
    return mItemList[static_cast<size_t>(index)];
}

void TextMenu::removeItem(int index)
{
    if (index < 0 || index >= getListNum())
        return;
    TextMenuItemProvider *item = mItemList[static_cast<size_t>(index)];
    mItemList.erase(mItemList.begin() + index);
    delete item;
}

void TextMenu::freeListItem()
{
    for (TextMenuItemProvider *item : mItemList)
        delete item;
    mItemList.clear();
}
