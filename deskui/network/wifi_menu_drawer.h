#pragma once
// The list the Wi-Fi, hotspot and Bluetooth pages share: rows that draw
// themselves, six of them visible at a pitch of 96 pixels over the long row
// backgrounds, and the confirm button running the cursor row's action.
#include "deskui/shell/action.h"
#include "deskui/shell/item_drawable.h"
#include "deskui/shell/list_menu.h"
#include "deskui/shell/orvani_surface.h"

#include <vector>

// A row that runs an action when chosen; it owns the action.
class ActionRow : public ItemDrawable {
public:
    explicit ActionRow(Action *action = nullptr) : mAction(action) {}
    ~ActionRow() override { delete mAction; }
    Action *action() const { return mAction; }

protected:
    Action *mAction;
};

class WifiMenuDrawer : public ListMenu {
public:
    static constexpr int kRowPitch = 96;
    static constexpr int kVisibleRows = 6;

    std::vector<ActionRow *> mRows; // owned
    OrvaniSurface *mNormalBg;
    OrvaniSurface *mFocusBg;

    WifiMenuDrawer();
    ~WifiMenuDrawer() override;

    // The shared keys, the list edges left and right taken as nothing.
    int eventHandling() override;
    int handleDrawerCode(int code);
    // The cursor row's action; -1 without one or for a negative result.
    int select() override;
    void *getItemByIndex(int index) override;
    void draw() override;
    int getListNum() override { return static_cast<int>(mRows.size()); }
    void clearItemList() override;

    void addRow(ActionRow *row) { mRows.push_back(row); }
    ActionRow *rowAt(int index) const;

protected:
    // Keeps the six visible rows around the cursor.
    void followCursor();
};

// The current theme folder for the pages' own images, and one of them.
const char *networkThemeFolder();
OrvaniSurface *networkThemeImage(const char *name);
