/*
 * Runs an action on a worker thread and animates dots until it ends. The constructor starts the
 * thread, run performs the action and then clears mBusy, and the loop in draw stops on seeing
 * that. Both quit and the destructor join the thread, so the dialog and its action outlive the
 * worker.
 */
#include "deskui/shell/progress_dialog.h"

#include "common/logger.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/test_hook.h"
#include "deskui/shell/text.h"

ProgressDialog::ProgressDialog(int message, Action *work, bool owns)
    : mMessage(message), mPanel(loadPopupImage("skin/pop-bg.png")), mWork(work), mOwns(owns)
{
    mThread = SDL_CreateThread(run, "dialogthread", this);
    if (!mThread) {
        oprintf("create dialogthread fail: %s\n", SDL_GetError());
        // Without a thread the action is not run, and a flag left set would keep draw looping
        // forever.
        mBusy = false;
    }
}

ProgressDialog::~ProgressDialog()
{
    // The join comes first because the worker may still be using mWork.
    waitForWork();
    delete mPanel;
    if (mOwns) {
        oprintf("delete %p\n", static_cast<void *>(mWork));
        delete mWork;
    }
}

int ProgressDialog::run(void *self)
{
    auto *dialog = static_cast<ProgressDialog *>(self);
    oprintf("progress dialog thread start\n");
    oprintf("ProgressDialog %p dowork\n", self);
    // The result means nothing to the dialog.
    if (dialog->mWork)
        dialog->mWork->dowork(nullptr);
    dialog->mBusy = false;
    oprintf("progress dialog thread end\n");
    return 0;
}

void ProgressDialog::waitForWork()
{
    if (mThread) {
        SDL_WaitThread(mThread, nullptr);
        // SDL frees the handle when it joins, so clearing it lets the destructor follow quit
        // without a second join.
        mThread = nullptr;
    }
}

void ProgressDialog::quit()
{
    oprintf("ProgressDialog quit\n");
    waitForWork();
    oprintf("ProgressDialog quited\n");
}

int ProgressDialog::draw()
{
    OrvaniSurface *dots[4];
    for (int i = 0; i < 4; ++i) {
        std::string name = "skin/progress-dot" + std::to_string(i + 1) + ".png";
        dots[i] = loadPopupImage(name.c_str());
    }
    // These values centre the text when the panel picture is missing: 338 + 604 + 338 = 1280.
    SDL_Rect panel = {338, 0, 604, 0};
    if (mPanel) {
        SDL_Point at = centredOnScreen(mPanel);
        panel = {at.x, at.y, mPanel->getWidth(), mPanel->getHeight()};
    }
    mFrames = 0;
    for (int k = 0; mBusy; ++k) {
        drawSnapshot(false);
        if (mPanel) {
            SDL_Rect at = {panel.x, panel.y, 0, 0};
            mPanel->render(nullptr, &at, true);
        }
        DrawString(gPopupFontTxt, {panel.x, 370, panel.w, 43}, getLangStr(mMessage), gPopupColorTxt, ALIGN_CENTER);
        // Each fifth frame has no dot. Frame 7 gives 7 % 5 - 1 = 1, the second picture.
        if (OrvaniSurface *dot = k % 5 ? dots[k % 5 - 1] : nullptr) {
            SDL_Rect at = {(1280 - dot->getWidth()) / 2, 355, 0, 0};
            dot->render(nullptr, &at, true);
        }
        ScreenUpdateAndFlip();
        // A headless run still takes its pictures while the loop waits.
        if (gTestHookEnabled)
            testHookFeedEvents();
        ++mFrames;
        SDL_Delay(100);
    }
    for (OrvaniSurface *dot : dots)
        delete dot;
    return 0;
}
