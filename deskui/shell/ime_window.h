#pragma once
#include "deskui/shell/ime_widget.h"
#include "deskui/shell/window.h"

#include <string>

// The full-screen keyboard (window type 26): Wi-Fi passphrases, the hotspot
// name and passphrase, the search prompts. The typed text goes to the
// action, which belongs to whoever built the window.
class ImeWindow : public OrvanisWindow {
public:
    ImeWidget *mWidget;
    OrvaniSurface *mKeyboardBg;
    int mParentType = -1;
    std::string mEmuName;

    ImeWindow(int title, Action *action, int prompt, int parentType, std::string emuName);
    ~ImeWindow() override;

    int eventHandling() override;
    int draw() override;
    void quit() override {}
    void init() override {}
    void saveState(cJSON *) override {}
    void restoreState(cJSON *obj) override;
    void refresh() override {}

    // What one event from the pump (code, and the raw event behind it) does.
    int handleEvent(int code, const SDL_Event &event);
};
