/*
 * Runs the menu frame by frame: the top window is refreshed and drawn, then events go to it and
 * the codes it returns are carried out by actOn. Those codes can close windows or end the loop, so
 * the top is read from the stack again after each step that may change it. Popups wait in
 * gPopupList until the frame is drawn. However the loop ends, leave saves the stack before freeing
 * it.
 */
#include "common/logger.h"
#include "common/settings_store.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/image_loader.h"
#include "deskui/shell/key_repeat.h"
#include "deskui/shell/monotonic.h"
#include "deskui/shell/power_off.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/test_hook.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/window.h"
#include "deskui/shell/window_state.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <unistd.h>

void (*gStorageEventHandler)(WindowStack &stack, int code) = nullptr;
void (*gSaveOnLeaving)() = nullptr;

// The stack must not be empty. The window is already off it while exitAnim and quit run, so
// stack.back() is then the window below, if there is one.
void closeTopWindow(WindowStack &stack, bool withAnimation)
{
    OrvanisWindow *window = stack.back();
    stack.pop_back();
    if (window == gMainWindow)
        gMainWindow = nullptr;
    if (withAnimation)
        window->exitAnim();
    window->quit();
    delete window;
}

namespace {
// A window that never takes its event off the queue would hold the frame
// for ever; past this many in one frame the rest wait for the next.
constexpr int kMaxEventsPerFrame = 1000;

// NextEvent goes on with the queue, EndInput leaves the remaining events for the next frame, and
// LeaveLoop ends runWindows.
enum class After { NextEvent, EndInput, LeaveLoop };

After actOn(WindowStack &stack, int code)
{
    if (code < 0)
        return After::NextEvent;
    switch (code) {
    case CODE_BACK:
        // Back never closes the last window, whereas CODE_CLOSE does and then leaves the loop.
        if (stack.size() >= 2) {
            closeTopWindow(stack, true);
            oprintf("a is %d, popup current window\n", code);
            return After::EndInput;
        }
        return After::NextEvent;
    case CODE_CLOSE:
        closeTopWindow(stack, true);
        oprintf("a is %d, popup current window\n", code);
        return stack.empty() ? After::LeaveLoop : After::EndInput;
    case CODE_BACK_TO_NAVIGATION:
        if (gEnableHomeWindow) {
            // The tab window stays alive off the stack as gMainWindow.
            stack.pop_back();
            return stack.empty() ? After::LeaveLoop : After::EndInput;
        }
        return After::NextEvent;
    case CODE_LAUNCH:
        // A popup on top is removed first so that leave doesn't save it with the stack.
        if (stack.back()->mType < 0)
            closeTopWindow(stack, false);
        oprintf("a is %d, quit deskui\n", code);
        return After::LeaveLoop;
    case CODE_SDCARD_MOUNTED:
    case CODE_SDCARD_REMOVED:
    case CODE_EXTUDISK_MOUNTED:
    case CODE_EXTUDISK_REMOVED:
        // Pictures on the storage that came or went are looked for afresh.
        forgetMissingImages();
        if (gStorageEventHandler)
            gStorageEventHandler(stack, code);
        return After::NextEvent;
    case CODE_REDRAW:
        oprintf("a is %d, refresh\n", code);
        return After::EndInput;
    default:
        return After::NextEvent;
    }
}

// Peeks without removing anything, so the event is still there for the window's eventHandling.
bool eventWaiting()
{
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

// Returns false when the loop is to be left.
bool handleInput(WindowStack &stack)
{
    for (int handled = 0; handled < kMaxEventsPerFrame && !stack.empty(); ++handled) {
        // The first call is made without checking for an event, so the top window gets a turn each
        // time input is handled.
        After after = actOn(stack, stack.back()->eventHandling());
        if (after == After::LeaveLoop)
            return false;
        // After a window was closed, the one below is refreshed and drawn before it receives the
        // remaining events.
        if (after == After::EndInput || stack.empty() || !eventWaiting())
            break;
    }
    return !stack.empty();
}

void restoreMusicAfterResume()
{
    if (access("/tmp/wakeup_from_suspend", F_OK) != 0)
        return;
    // Multiplying first keeps small settings audible: 1 gives 3, where dividing first would give
    // 0. A setting of 20 gives 64, half of SDL_mixer's maximum of 128.
    int volume = GetKeyShm(&gShmInfo, SLOT_BGM_VOLUME) * 64 / 20;
    {
        std::lock_guard<std::mutex> hold(gMixerLock);
        if (smixeropend)
            Mix_VolumeMusic(volume);
    }
    oprintf("restore background music volume %d on resume\n", volume);
    // Removing the marker makes this run once per resume instead of on every frame.
    unlink("/tmp/wakeup_from_suspend");
}

// Pushes the last pending popup; true when one was pushed.
bool pushPendingPopup(WindowStack &stack)
{
    if (gPopupList.empty())
        return false;
    OrvanisWindow *popup = gPopupList.back();
    gPopupList.pop_back();
    popup->init();
    oprintf("add popup window\n");
    stack.push_back(popup);
    // The pushed popup has already been taken off the list, so this quits and deletes just the
    // older ones that were never shown.
    clearPopupList();
    return true;
}

// The order matters: saving needs the windows alive. freeWindows clears gMainWindow if it was on
// the stack, so a pointer still set afterwards is a window nobody else will delete.
void leave(WindowStack &stack)
{
    if (!stack.empty())
        saveWindowStack(stack);
    if (gSaveOnLeaving)
        gSaveOnLeaving();
    freeWindows(stack);
    if (gMainWindow) {
        // The tab window kept off the stack after a return to the navigation page.
        gMainWindow->quit();
        delete gMainWindow;
        gMainWindow = nullptr;
    }
    stopKeyRepeat();
}
} // namespace

void runWindows(WindowStack &stack)
{
    oprintf("runWindows\n");
    gWinList = &stack;
    startKeyRepeat();
    while (!stack.empty()) {
        uint64_t frameStart = monotonicMs();
        pushPoweroffProgressIfFlagged(stack);
        restoreMusicAfterResume();

        // Read after the power-off check, which may have pushed a window.
        OrvanisWindow *top = stack.back();
        top->refresh();
        top->enterAnim();
        top->draw();
        ScreenUpdateAndFlip();

        if (pushPendingPopup(stack))
            continue;
        if (gTestHookEnabled) {
            testHookFeedEvents();
            if (testHookTakeClose() && actOn(stack, CODE_CLOSE) == After::LeaveLoop)
                break;
        }
        if (!handleInput(stack))
            break;

        // Includes drawing and input, so the pause fills up just what is left of the frame's time.
        long elapsed = static_cast<long>(monotonicMs() - frameStart);
        int pause = framePauseMs(elapsed);
        if (pause > 0)
            SDL_Delay(static_cast<Uint32>(pause));
    }
    leave(stack);
    gWinList = nullptr;
}
