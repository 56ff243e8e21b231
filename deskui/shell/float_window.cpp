/*
 * Gives popups their backdrop, a screen picture taken once and drawn under the mask, with helpers
 * to load and centre images.
 */
#include "deskui/shell/float_window.h"

#include "deskui/shell/screen.h"
#include "deskui/shell/theme.h"

FloatWindow::~FloatWindow()
{
    delete mSnapshot;
}

void FloatWindow::takeSnapshot()
{
    // A second call must keep the first picture, since by then the screen may already show the
    // popup itself.
    if (mSnapshot)
        return;
    mSnapshot = ScreenSnapshot();
    // The screen is opaque whatever alpha the read-back gave its pixels.
    if (mSnapshot)
        mSnapshot->setBlendMode(SDL_BLENDMODE_NONE);
}

void FloatWindow::drawSnapshot(bool withMask)
{
    if (mSnapshot) {
        SDL_Rect at = {0, 0, 0, 0};
        mSnapshot->render(nullptr, &at, true);
    }
    // The mask is shared theme data, so unlike the snapshot it is not deleted here.
    if (withMask && background_float) {
        SDL_Rect at = {0, 0, 0, 0};
        background_float->render(nullptr, &at, true);
    }
}

int FloatWindow::draw()
{
    drawSnapshot(true);
    return 0;
}

OrvaniSurface *loadPopupImage(const char *name)
{
    return LoadOrvaniSurface(gThemePath, name);
}

SDL_Point centredOnScreen(OrvaniSurface *surface)
{
    return {(sWidth - surface->getWidth()) / 2, (sHeight - surface->getHeight()) / 2};
}
