#pragma once
// The full-screen keyboard of the network pages: it owns the action that
// takes the typed text, draws a passphrase masked and wipes what was typed
// when it goes.
#include "deskui/shell/ime_window.h"

class NetworkKeyboard : public ImeWindow {
public:
    // title and prompt: UI string indexes; owns action.
    NetworkKeyboard(int title, Action *action, int prompt, bool masked);
    ~NetworkKeyboard() override;

private:
    Action *mOwnedAction;
};
