/*
 * Shows a message with one button over a snapshot of the screen and closes on a key or a time-out.
 * init starts an SDL timer whose function runs on another thread and does not touch the window: it
 * posts a command code, which handleCode answers with CODE_BACK like a key press.
 */
#include "deskui/shell/notify_window.h"

#include "common/logger.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/text.h"

#include <ctime>

Uint32 NotifyWindow::sTimeoutMs = 5000;

namespace {
int currentSecond()
{
    time_t now = time(nullptr);
    struct tm local;
    // localtime_r fills a local struct instead of a shared buffer, which matters because timedOut
    // calls this from the timer thread.
    localtime_r(&now, &local);
    return local.tm_sec;
}
} // namespace

NotifyWindow::NotifyWindow(const char *message, const char *button, void (*callback)())
    : mMessage(message ? message : ""), mButton(button ? button : ""), mPanel(loadPopupImage("skin/pop-bg.png")),
      mButtonImage(loadPopupImage("skin/btn-bg-f.png")), mCallback(callback)
{
}

NotifyWindow::~NotifyWindow()
{
    // The callback gets the function, not the window, so a time-out that is
    // already running when the timer goes cannot reach a deleted window.
    if (mTimer)
        SDL_RemoveTimer(mTimer);
    delete mPanel;
    delete mButtonImage;
}

Uint32 NotifyWindow::timedOut(Uint32 interval, void *callback)
{
    oprintf("timeout sec = %d\n", currentSecond());
    if (postCommandEvent(CODE_MESSAGE_TIMEOUT) != 0)
        oprintf("Failed to push SDL event\n");
    if (callback)
        reinterpret_cast<void (*)()>(callback)();
    // Returning the interval makes SDL schedule the timer again, so the code and the callback
    // repeat until the destructor removes the timer.
    return interval;
}

void NotifyWindow::init()
{
    takeSnapshot();
    oprintf("init sec = %d\n", currentSecond());
    // A second init must not add another timer, as the first id would be lost and could no longer
    // be removed.
    if (!mTimer)
        mTimer = SDL_AddTimer(sTimeoutMs, timedOut, reinterpret_cast<void *>(mCallback));
}

int NotifyWindow::handleCode(int code)
{
    if (code == CODE_A || code == CODE_B || code == CODE_MESSAGE_TIMEOUT) {
        oprintf("NotifyWindow close as %d\n", code);
        return CODE_BACK;
    }
    return -1;
}

int NotifyWindow::eventHandling()
{
    return handleCode(wait_event(nullptr));
}

int NotifyWindow::draw()
{
    FloatWindow::draw();
    // Without a panel image the text still gets a centred box: 338 + 604 + 338 = 1280.
    SDL_Rect panel = {338, 142, 604, 0};
    int buttonY;
    int buttonH = mButtonImage ? mButtonImage->getHeight() : 0;
    if (mPanel) {
        SDL_Point at = centredOnScreen(mPanel);
        panel = {at.x, at.y, mPanel->getWidth(), mPanel->getHeight()};
        SDL_Rect dst = {at.x, at.y, 0, 0};
        mPanel->render(nullptr, &dst, true);
        // The button's lower edge sits 90 pixels above the panel's, whatever the height of its
        // image.
        buttonY = panel.y + panel.h - 90 - buttonH;
    } else {
        buttonY = 415 - buttonH;
    }
    SDL_Rect message = {panel.x, panel.y + 186, panel.w, 120};
    DrawStringLines(gPopupFontTxt, message, mMessage.c_str(), gPopupColorTxt, ALIGN_CENTER);
    // The label is placed by the button image's box, so without that image neither is drawn.
    if (mButtonImage) {
        SDL_Rect at = {(1280 - mButtonImage->getWidth()) / 2, buttonY, mButtonImage->getWidth(), buttonH};
        mButtonImage->render(nullptr, &at, true);
        DrawString(gPopupFontBtn, at, mButton.c_str(), gPopupColorBtn, ALIGN_CENTER);
    }
    return 0;
}
