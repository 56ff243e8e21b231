#pragma once
#include "deskui/shell/float_window.h"

class TextMenu;

// A popup list (the context menus of list windows): a TextMenu over a panel
// image. It owns the list; without one it closes on its first event.
class PopUpWindow : public FloatWindow {
public:
    // background: a theme image such as "skin/bg-menu-02.png".
    PopUpWindow(int title, TextMenu *list, const char *background);
    ~PopUpWindow() override;

    int eventHandling() override;
    int draw() override;

    TextMenu *list() const { return mList; }

private:
    TextMenu *mList;
    OrvaniSurface *mBackground;
};
