#pragma once
#include "deskui/shell/action.h"
#include "deskui/shell/float_window.h"

#include <SDL2/SDL.h>
#include <atomic>

// Runs an action on its own thread ("dialogthread") from its construction
// and animates progress dots over the frozen screen until the work is done.
// Its draw is modal: it returns only when the work has ended, and the dialog
// then closes. The busy state is the dialog's own, set before the thread
// starts, so a short job can neither end another dialog's animation nor
// finish before the animation has begun.
class ProgressDialog : public FloatWindow {
public:
    // message: UI string index; owns: the dialog deletes work.
    ProgressDialog(int message, Action *work, bool owns);
    ~ProgressDialog() override;

    int eventHandling() override { return 60; }
    int draw() override;
    // Waits for the work to end.
    void quit() override;

    bool busy() const { return mBusy; }
    // Animation frames drawn by the last draw (tests).
    int framesDrawn() const { return mFrames; }

private:
    int mMessage;
    OrvaniSurface *mPanel;
    Action *mWork;
    bool mOwns;
    std::atomic<bool> mBusy{true};
    SDL_Thread *mThread = nullptr;
    std::atomic<int> mFrames{0};

    static int run(void *self);
    void waitForWork();
};
