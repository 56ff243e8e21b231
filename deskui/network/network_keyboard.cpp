/*
 * Hands the action to the base window but frees it here, after explicit_bzero has wiped the text,
 * a call the compiler may not drop.
 */
#include "deskui/network/network_keyboard.h"

#include "deskui/shell/action.h"

#include <cstring>

NetworkKeyboard::NetworkKeyboard(int title, Action *action, int prompt, bool masked)
    : ImeWindow(title, action, prompt, -1, ""), mOwnedAction(action)
{
    mWidget->mMasked = masked;
}

NetworkKeyboard::~NetworkKeyboard()
{
    explicit_bzero(mWidget->mText, sizeof mWidget->mText);
    delete mOwnedAction;
}
