#pragma once
#include "deskui/shell/text_menu_drawer.h"

#include <vector>

// A text list that owns its rows.
class TextMenu : public TextMenuDrawer {
public:
    std::vector<TextMenuItemProvider *> mItemList; // owned

    TextMenu(const char *focusBg, const char *normalBg, int rows, int ySpace)
        : TextMenuDrawer(focusBg, normalBg, rows, ySpace)
    {
    }
    ~TextMenu() override;

    void *getItemByIndex(int index) override;
    int getListNum() override { return static_cast<int>(mItemList.size()); }
    void removeItem(int index) override;
    void clearItemList() override { freeListItem(); }
    // Deletes every row and empties the list.
    virtual void freeListItem();
};
