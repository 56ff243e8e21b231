#pragma once
#include "deskui/shell/action.h"
#include "deskui/shell/float_window.h"

// A confirm dialog: a title, a message and the buttons Cancel (left) and OK
// (right, focused first). It owns its confirm action.
class DialogWindow : public FloatWindow {
public:
    // title and message are UI string indexes. flag is kept for callers.
    DialogWindow(int title, int message, bool flag, Action *confirm, void (*cancel)());
    ~DialogWindow() override;

    int eventHandling() override;
    int draw() override;

    // The code for one command code (eventHandling feeds it).
    int handleCode(int code);
    int focus() const { return mFocus; }

private:
    int mTitleId;
    int mMessage;
    int mFocus = 1;
    OrvaniSurface *mPanel;
    OrvaniSurface *mButtonFocused;
    OrvaniSurface *mButtonNormal;
    Action *mConfirm;
    void (*mCancel)();
    bool mFlag;

    int confirm();
    int cancel();
    void drawButton(int x, int y, bool focused, int label);
};
