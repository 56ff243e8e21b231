#pragma once
// The context menus of the list windows and of the tab window: a text list
// of one row per action in a popup at x 338, 604 pixels wide, its height
// and y and its background following the row count.
#include "deskui/shell/action.h"
#include "deskui/shell/text_menu.h"

#include <vector>

struct PopupRow {
    int label;      // UI string id
    Action *action; // null where the row's action is not part of the build
    bool owned;     // false for the cursor item's own action
};

// The geometry of a popup of that many rows (2 to 5; more take the 5-row
// form, 1 the form of the one-row menus).
struct PopupShape {
    int y;
    int height;
    const char *background;
};
PopupShape popupShapeFor(int rows);

// The list of the rows, set up as every list popup is.
TextMenu *buildPopupMenu(const std::vector<PopupRow> &rows, int y, int height);

// Wraps the list in a popup window titled with the UI string, runs its init
// and pushes it on the window stack. Owns menu from the call on.
void pushListPopup(int title, const char *background, TextMenu *menu);

// What the last pushListPopup showed, for tests.
struct ShownPopup {
    int title = -1;
    std::string background;
    int y = 0;
    int height = 0;
    std::vector<int> labels;
};
extern ShownPopup gLastListPopup;
