#pragma once
// A window that does nothing: no event handled, nothing drawn, nothing saved
// or restored. Tests derive from it the one or two operations they look at.
#include "deskui/shell/window.h"

#include <cjson/cJSON.h>

class InertWindow : public OrvanisWindow {
public:
    using OrvanisWindow::OrvanisWindow;
    int eventHandling() override { return -1; }
    int draw() override { return 0; }
    void quit() override {}
    void init() override {}
    void saveState(cJSON *) override {}
    void restoreState(cJSON *) override {}
    void refresh() override {}
};
