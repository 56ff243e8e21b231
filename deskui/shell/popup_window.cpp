/*
 * Shows a text menu over a panel picture and hands events straight to that menu. The window owns
 * both and deletes them with itself.
 */
#include "deskui/shell/popup_window.h"

#include "deskui/shell/command_codes.h"
#include "deskui/shell/text.h"
#include "deskui/shell/text_menu.h"
#include "deskui/shell/theme.h"

PopUpWindow::PopUpWindow(int title, TextMenu *list, const char *background)
    : FloatWindow(title), mList(list), mBackground(loadPopupImage(background))
{
    // The popup's rows take the menu colour instead of the list colour.
    if (mList)
        mList->mTextColor = gMenuColorTxt;
}

PopUpWindow::~PopUpWindow()
{
    delete mList;
    delete mBackground;
}

int PopUpWindow::eventHandling()
{
    return mList ? mList->eventHandling() : CODE_BACK;
}

int PopUpWindow::draw()
{
    FloatWindow::draw();
    if (!mList)
        return 0;
    SDL_Rect rect = mList->mListRect;
    if (mBackground) {
        SDL_Point at = centredOnScreen(mBackground);
        SDL_Rect dst = {at.x, at.y, 0, 0};
        mBackground->render(nullptr, &dst, true);
    } else if (background) {
        // Without a panel picture, a piece of background as large as the list is drawn beneath it.
        // Equal source and target sizes mean no scaling.
        SDL_Rect part = {0, 0, rect.w, rect.h};
        background->render(&part, &rect);
    }
    mList->draw();
    return 0;
}
