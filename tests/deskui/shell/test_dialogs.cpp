// Confirm dialogs with and without the confirm swap, the message window's
// keys and time-out, the progress dialog's animation and busy state, the
// popup list without list, and the power-off dialogs. The dialogs are also
// saved as pictures (/tmp/dialog-*.png in the test's root) to look at.
#include "shell_test_env.h"

#include "common/settings_store.h"
#include "deskui/shell/actions.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/dialog_window.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/notify_window.h"
#include "deskui/shell/popup_window.h"
#include "deskui/shell/power_off.h"
#include "deskui/shell/progress_dialog.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/status_bar.h"
#include "sandbox_support.h"

#include <atomic>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int sConfirmed = 0;
int sCancelled = 0;

class Confirm : public Action {
public:
    int dowork(void *) override
    {
        ++sConfirmed;
        return 63;
    }
};

void onCancel()
{
    ++sCancelled;
}

class Dialogs : public testing::Test {
protected:
    void SetUp() override
    {
        shelltest::loadBuiltInSkin();
        SetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP, 0);
        sConfirmed = sCancelled = 0;
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        resetEventPumpState();
    }
    void TearDown() override { SetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP, 0); }
    // The frame a window sits on: the home screen's frame.
    void drawFrameUnder()
    {
        shelltest::clearScreen();
        draw_back("ORVANI", 0, "", "", "");
    }
};

TEST_F(Dialogs, ConfirmAndCancelFollowTheSwap)
{
    struct Case {
        int swap;
        std::vector<int> codes;
        int result;
        int confirmed, cancelled;
    } const cases[] = {
        {0, {CODE_A}, 63, 1, 0},
        {0, {CODE_B}, 60, 0, 1},
        {1, {CODE_B}, 63, 1, 0},
        {1, {CODE_A}, 60, 0, 1},
        {1, {CODE_X}, 60, 0, 1},
        {0, {CODE_Y}, 63, 1, 0},
        {1, {CODE_Y}, 63, 1, 0},
        // The left button has the focus: confirming it cancels.
        {1, {CODE_LEFT, CODE_Y}, 60, 0, 1},
        {0, {CODE_LEFT, CODE_RIGHT, CODE_A}, 63, 1, 0},
        // Redraw and storage events go up to the frame loop.
        {0, {CODE_SDCARD_REMOVED}, 45, 0, 0},
        {0, {CODE_SDCARD_MOUNTED}, 44, 0, 0},
        {0, {CODE_REDRAW}, 25, 0, 0},
        {0, {CODE_START}, -1, 0, 0},
    };
    for (const Case &c : cases) {
        SetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP, c.swap);
        sConfirmed = sCancelled = 0;
        DialogWindow dialog(86, 86, false, new Confirm, onCancel);
        int result = -1;
        for (int code : c.codes)
            result = dialog.handleCode(code);
        EXPECT_EQ(result, c.result) << "swap " << c.swap << " last code " << c.codes.back();
        EXPECT_EQ(sConfirmed, c.confirmed) << "swap " << c.swap << " last code " << c.codes.back();
        EXPECT_EQ(sCancelled, c.cancelled) << "swap " << c.swap << " last code " << c.codes.back();
    }
    DialogWindow bare(86, 86, false, nullptr, nullptr);
    EXPECT_EQ(bare.handleCode(CODE_A), 60);
    EXPECT_EQ(bare.handleCode(CODE_B), 60);
}

TEST_F(Dialogs, TheDialogDrawsItsPanelOverTheDarkenedScreen)
{
    drawFrameUnder();
    DialogWindow dialog(86, 86, false, nullptr, nullptr);
    dialog.init();
    shelltest::clearScreen();
    dialog.draw();
    shelltest::saveScreen("/tmp/dialog-confirm.png");
    std::vector<uint32_t> screen = shelltest::readScreen();
    // The panel is centred: 604 x 500 at (338, 110).
    shelltest::Box panel = shelltest::litBox(screen, {300, 100, 680, 520});
    EXPECT_LE(panel.x0, 340);
    EXPECT_GE(panel.x1, 938);
    // The focused OK button (the accent) right of the Cancel one.
    uint32_t ok = screen[static_cast<size_t>(530) * 1280 + 738];
    uint32_t cancel = screen[static_cast<size_t>(530) * 1280 + 514];
    EXPECT_GT((ok >> 8) & 0xff, (cancel >> 8) & 0xff);
}

TEST_F(Dialogs, TheMessageWindowClosesOnAOrBOrByItself)
{
    const int swaps[] = {0, 1};
    for (int swap : swaps) {
        SetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP, swap);
        NotifyWindow window("Saved", "OK", nullptr);
        EXPECT_EQ(window.handleCode(CODE_A), 60);
        EXPECT_EQ(window.handleCode(CODE_B), 60);
        EXPECT_EQ(window.handleCode(CODE_X), -1);
        EXPECT_EQ(window.handleCode(CODE_SDCARD_REMOVED), -1);
    }
}

std::atomic<int> sTimeouts{0};
void onTimeout()
{
    ++sTimeouts;
}

TEST_F(Dialogs, TheMessageWindowTimesOutOnceAndCallsItsCallback)
{
    Uint32 saved = NotifyWindow::sTimeoutMs;
    NotifyWindow::sTimeoutMs = 200;
    sTimeouts = 0;
    drawFrameUnder();
    {
        NotifyWindow window("No network\nTry again later", "OK", onTimeout);
        window.init();
        shelltest::clearScreen();
        window.draw();
        shelltest::saveScreen("/tmp/dialog-notify.png");
        int result = -1;
        for (int i = 0; i < 500 && result != 60; ++i) {
            result = window.eventHandling();
            if (result != 60)
                SDL_Delay(10);
        }
        EXPECT_EQ(result, 60);
        EXPECT_GE(sTimeouts, 1);
    }
    // Deleted: the timer went with it, and the callback runs no more.
    int atClose = sTimeouts;
    SDL_Delay(500);
    EXPECT_EQ(sTimeouts, atClose);
    NotifyWindow::sTimeoutMs = saved;
}

class Sleep : public Action {
public:
    explicit Sleep(Uint32 ms) : mMs(ms) {}
    int dowork(void *) override
    {
        SDL_Delay(mMs);
        return 99;
    }

private:
    Uint32 mMs;
};

// Work that lasts until the dialog has drawn frames frames.
class UntilFrames : public Action {
public:
    // The dialog is named once it exists, while the work already runs.
    UntilFrames(const std::atomic<const ProgressDialog *> *dialog, int frames) : mDialog(dialog), mFrames(frames) {}
    int dowork(void *) override
    {
        while (!mDialog->load() || mDialog->load()->framesDrawn() < mFrames)
            SDL_Delay(5);
        return 99;
    }

private:
    const std::atomic<const ProgressDialog *> *mDialog;
    int mFrames;
};

TEST_F(Dialogs, AProgressDialogAnimatesUntilItsWorkEnds)
{
    drawFrameUnder();
    std::atomic<const ProgressDialog *> watched{nullptr};
    ProgressDialog dialog(86, new UntilFrames(&watched, 4), true);
    dialog.init();
    EXPECT_TRUE(dialog.busy());
    watched = &dialog;
    dialog.draw();
    // The empty first frame and the dots 1, 2 and 3, then the work is over
    // (a frame may begin just before it ends).
    EXPECT_GE(dialog.framesDrawn(), 4);
    EXPECT_LE(dialog.framesDrawn(), 5);
    EXPECT_FALSE(dialog.busy());
    EXPECT_EQ(dialog.eventHandling(), 60);
    dialog.quit();
}

TEST_F(Dialogs, AQuickJobEndsOnlyItsOwnDialog)
{
    std::atomic<const ProgressDialog *> watched{nullptr};
    ProgressDialog slow(86, new UntilFrames(&watched, 3), true);
    {
        ProgressDialog quick(86, new Sleep(0), true);
        quick.draw();
        quick.quit();
    }
    // The quick one has ended; the slow one still animates.
    EXPECT_TRUE(slow.busy());
    shelltest::clearScreen();
    slow.init();
    watched = &slow;
    slow.draw();
    EXPECT_GE(slow.framesDrawn(), 3);
    shelltest::saveScreen("/tmp/dialog-progress.png");
}

TEST_F(Dialogs, APopupWithoutListClosesAtOnce)
{
    PopUpWindow popup(-1, nullptr, "skin/bg-menu-02.png");
    EXPECT_EQ(popup.eventHandling(), 60);
    EXPECT_EQ(popup.mType, -1);
}

class PowerOff : public Dialogs {
protected:
    void SetUp() override
    {
        Dialogs::SetUp();
        mSavedWait = gPoweroffWaitMs;
        gPoweroffWaitMs = 50;
        sandbox::clearFakeCalls();
        unlink("/tmp/poweroff_flag");
        sPoweroffdialogshow = false;
    }
    void TearDown() override
    {
        gPoweroffWaitMs = mSavedWait;
        unlink("/tmp/poweroff_flag");
        unlink("/fakes/handlers/poweroff");
        WindowStack empty;
        pushPoweroffProgressIfFlagged(empty); // forget the flag's dialog
        Dialogs::TearDown();
    }
    unsigned mSavedWait = 0;
};

TEST_F(PowerOff, ConfirmingPowersOffUnlessKeywatchdDoesAlready)
{
    OrvanisWindow *dialog = buildPoweroffDialog();
    sPoweroffdialogshow = true;
    EXPECT_EQ(static_cast<DialogWindow *>(dialog)->handleCode(CODE_A), 63);
    ASSERT_EQ(gPopupList.size(), 1u);
    static_cast<ProgressDialog *>(gPopupList.back())->quit();
    EXPECT_EQ(sandbox::fakeCalls("poweroff").size(), 1u);
    EXPECT_FALSE(sPoweroffdialogshow);
    clearPopupList();
    delete dialog;

    sandbox::writeFile("/tmp/poweroff_flag", "");
    EXPECT_EQ(poweroff2(nullptr), 60);
    EXPECT_EQ(sandbox::fakeCalls("poweroff").size(), 1u);
}

TEST_F(PowerOff, CancellingClearsTheFlagSoTheKeyOffersItAgain)
{
    OrvanisWindow *dialog = buildPoweroffDialog();
    sPoweroffdialogshow = true;
    EXPECT_EQ(static_cast<DialogWindow *>(dialog)->handleCode(CODE_B), 60);
    EXPECT_FALSE(sPoweroffdialogshow);
    delete dialog;
    EXPECT_TRUE(sandbox::fakeCalls("poweroff").empty());
}

// A storage event or a freed stack deletes the dialog without its cancel:
// the power key must still offer it again.
TEST_F(PowerOff, ADialogClosedAnyOtherWayClearsTheFlagToo)
{
    OrvanisWindow *dialog = buildPoweroffDialog();
    sPoweroffdialogshow = true;
    dialog->quit();
    delete dialog;
    EXPECT_FALSE(sPoweroffdialogshow);

    // Chosen: the power-off's progress keeps it until it ends. Its power-off
    // command is held until the dialog is gone, however slow the machine.
    const char kRelease[] = "/tmp/poweroff-release";
    unlink(kRelease);
    sandbox::writeFile("/fakes/handlers/poweroff",
                       std::string("#!/bin/sh\nwhile [ ! -e ") + kRelease + " ]; do sleep 0.01; done\n");
    chmod("/fakes/handlers/poweroff", 0755);
    dialog = buildPoweroffDialog();
    sPoweroffdialogshow = true;
    EXPECT_EQ(static_cast<DialogWindow *>(dialog)->handleCode(CODE_A), 63);
    delete dialog;
    EXPECT_TRUE(sPoweroffdialogshow);
    sandbox::writeFile(kRelease, "");
    ASSERT_EQ(gPopupList.size(), 1u);
    static_cast<ProgressDialog *>(gPopupList.back())->quit();
    clearPopupList();
    EXPECT_FALSE(sPoweroffdialogshow);
    EXPECT_EQ(sandbox::fakeCalls("poweroff").size(), 1u);
}

TEST_F(PowerOff, TheFlagFilesProgressDialogIsPushedOnce)
{
    WindowStack stack;
    EXPECT_FALSE(pushPoweroffProgressIfFlagged(stack));
    sandbox::writeFile("/tmp/poweroff_flag", "");
    EXPECT_TRUE(pushPoweroffProgressIfFlagged(stack));
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_FALSE(pushPoweroffProgressIfFlagged(stack));
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_TRUE(sPoweroffdialogshow);
    freeWindows(stack);
    // keywatchd powers off: the menu itself runs no command.
    EXPECT_TRUE(sandbox::fakeCalls("poweroff").empty());
}

} // namespace
