#pragma once
// A settings page: a text list whose rows draw themselves and are bound to
// an action, a switch or a value. It shows six rows of 96 pixels at a time
// and owns its rows and its two row backgrounds.
#include "deskui/shell/text_menu.h"

#include <vector>

class ItemDrawable;

class SettingMenu : public TextMenu {
public:
    static constexpr int kRowHeight = 96;
    static constexpr int kVisibleRows = 6;
    // Rows are drawn this far inside the list's left and right edges.
    static constexpr int kRowInset = 10;

    std::vector<ItemDrawable *> mRows; // owned
    OrvaniSurface *mRowFocusedBg = nullptr;
    OrvaniSurface *mRowNormalBg = nullptr;

    // With the settings row backgrounds ("skin/bg-list-long-a.png" and -n).
    SettingMenu();
    // With other row backgrounds, theme paths of the focused and normal one.
    SettingMenu(const char *focusedBg, const char *normalBg);
    ~SettingMenu() override;

    // Appends a row with a label and a value text (none when null); 0.
    int insertSettingItem(int labelIndex, const char *text);
    // Appends a row the page built; the page owns it from now on.
    void addRow(ItemDrawable *row) { mRows.push_back(row); }
    ItemDrawable *rowAt(int index) const;

    // Takes one code from the event pump (handleSettingCode).
    int eventHandling() override;
    // The page's answer to one command code.
    int handleSettingCode(int code);
    // Runs the focused row's action with the row as argument; -1.
    int select() override;
    void draw() override;
    int getListNum() override { return static_cast<int>(mRows.size()); }
    // Deletes every row and empties the list.
    void freeListItem() override;

    // A handler asks for the rows to be built again (their set depends on
    // the value it changed). The page does it once the key that asked has
    // been handled, never under the row that is handling it.
    void requestRebuild() { mRebuildPending = true; }
    // Rebuilds now when asked to; called after every key and before drawing.
    void applyPendingRebuild();

    // The visible window's first and last rows as the next draw places them.
    void placeVisibleRows();

protected:
    // Builds the rows again; pages whose rows depend on state replace it.
    virtual void rebuildRows() {}
    // A card or the external storage came or went (before the event goes
    // on to the window); pages that show what is mounted replace it.
    virtual void storageChanged() {}

private:
    bool mRebuildPending = false;
};
