/*
 * Shows a two-button question over the frozen screen and turns the user's answer into a result
 * code. eventHandling takes one code from wait_event and hands it to handleCode, which moves the
 * focus or ends in confirm or cancel. The focus index, 0 for Cancel and 1 for OK, links input to
 * drawing, as draw highlights the button that confirm would act on. A result of -1 means nothing
 * was decided.
 */
#include "deskui/shell/dialog_window.h"

#include "common/settings_store.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/text.h"

namespace {
constexpr int kCancelLabel = 45;
constexpr int kOkLabel = 46;
// Without a panel image the dialog keeps to the popup column.
constexpr int kColumnX = 338;
constexpr int kColumnW = 604;
} // namespace

DialogWindow::DialogWindow(int title, int message, bool flag, Action *confirm, void (*cancel)())
    : mTitleId(title), mMessage(message), mPanel(loadPopupImage("skin/pop-bg.png")),
      mButtonFocused(loadPopupImage("skin/btn-bg-f.png")), mButtonNormal(loadPopupImage("skin/btn-bg-n.png")),
      mConfirm(confirm), mCancel(cancel), mFlag(flag)
{
}

// The dialog owns its three images and the confirm action, so a caller must not delete or reuse
// that action afterwards. Images that failed to load are null, which delete accepts.
DialogWindow::~DialogWindow()
{
    delete mPanel;
    delete mButtonFocused;
    delete mButtonNormal;
    delete mConfirm;
}

int DialogWindow::confirm()
{
    // The confirm key acts on the focused button, so with the focus on Cancel it runs the cancel
    // path and never touches the action.
    if (mFocus == 0)
        return cancel();
    return mConfirm ? mConfirm->dowork(nullptr) : CODE_BACK;
}

int DialogWindow::cancel()
{
    if (mCancel)
        mCancel();
    return CODE_BACK;
}

int DialogWindow::handleCode(int code)
{
    // Read on each code, so a changed swap setting applies at once. It exchanges A and B, while Y
    // and X keep their meaning.
    bool swapped = GetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP) != 0;
    switch (code) {
    case CODE_LEFT:
        if (mFocus == 1)
            mFocus = 0;
        return -1;
    case CODE_RIGHT:
        if (mFocus == 0)
            mFocus = 1;
        return -1;
    case CODE_Y:
        return confirm();
    case CODE_X:
        return cancel();
    case CODE_A:
        return swapped ? cancel() : confirm();
    case CODE_B:
        return swapped ? confirm() : cancel();
    case CODE_REDRAW:
    case CODE_SDCARD_MOUNTED:
    case CODE_SDCARD_REMOVED:
        return code;
    default:
        return -1;
    }
}

int DialogWindow::eventHandling()
{
    return handleCode(wait_event(nullptr));
}

void DialogWindow::drawButton(int x, int y, bool focused, int label)
{
    OrvaniSurface *image = focused ? mButtonFocused : mButtonNormal;
    if (image) {
        SDL_Rect at = {x, y, 0, 0};
        image->render(nullptr, &at, true);
    }
    // The label box takes the focused image's size for both states, so the text does not shift
    // when the focus moves.
    int w = mButtonFocused ? mButtonFocused->getWidth() : 0;
    int h = mButtonFocused ? mButtonFocused->getHeight() : 0;
    DrawString(gPopupFontBtn, {x, y, w, h}, getLangStr(label), gPopupColorBtn, ALIGN_CENTER);
}

int DialogWindow::draw()
{
    FloatWindow::draw();
    int focusedW = mButtonFocused ? mButtonFocused->getWidth() : 0;
    int focusedH = mButtonFocused ? mButtonFocused->getHeight() : 0;
    int normalW = mButtonNormal ? mButtonNormal->getWidth() : 0;
    // Without a panel the title sits as far above the message as with one.
    SDL_Rect panel = {kColumnX, 142, kColumnW, 0};
    int messageY, buttonX, buttonY;
    if (mPanel) {
        SDL_Point at = centredOnScreen(mPanel);
        panel = {at.x, at.y, mPanel->getWidth(), mPanel->getHeight()};
        SDL_Rect dst = {at.x, at.y, 0, 0};
        mPanel->render(nullptr, &dst, true);
        messageY = panel.y + 186;
        buttonX = panel.x + 100;
        buttonY = panel.y + 390;
    } else {
        // Matches the panel layout: the fallback top 142 plus the same offset 186 gives 328.
        messageY = 328;
        buttonX = (kColumnW - focusedW - normalW - 12) / 2 + kColumnX;
        buttonY = (60 - focusedH) / 2 + 428;
    }
    DrawString(gPopupFontTitle, {panel.x, panel.y + 80, panel.w, 43}, getLangStr(mTitleId), gPopupColorTitle,
               ALIGN_CENTER);
    SDL_Rect message = {panel.x, messageY, panel.w, 100};
    DrawStringLines(gPopupFontTxt, message, getLangStr(mMessage), gPopupColorTxt, ALIGN_CENTER);
    drawButton(buttonX, buttonY, mFocus == 0, kCancelLabel);
    drawButton(buttonX + focusedW + 100, buttonY, mFocus == 1, kOkLabel);
    return 0;
}
