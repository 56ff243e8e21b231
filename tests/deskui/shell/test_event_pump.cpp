// The event pump's code table: buttons, hat, sticks, triggers, keyboard keys,
// the START/SELECT chords, notifications, and the flag files that drop input.
#include "inert_window.h"
#include "shell_test_env.h"

#include "common/settings_store.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/monotonic.h"
#include "deskui/shell/window.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using shelltest::axisEvent;
using shelltest::buttonEvent;
using shelltest::hatEvent;
using shelltest::keyEvent;
using shelltest::userEvent;

// The code the pump gives for one event.
int codeOf(SDL_Event e)
{
    SDL_PushEvent(&e);
    return wait_event(nullptr);
}

class EventPump : public testing::Test {
protected:
    void SetUp() override
    {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        resetEventPumpState();
        gUseJoystick = 1;
        unlink("/tmp/orvani_osd/osdd_show_up");
        unlink("/tmp/orvani_inputd/grab");
    }
};

TEST_F(EventPump, ButtonsGiveTheirCodesOnRelease)
{
    const struct {
        int button;
        int code;
    } table[] = {{1, 1}, {0, 2}, {3, 3}, {2, 4}, {8, 11}, {4, 12}, {5, 13}, {6, 10}, {7, 9}, {9, 0}, {12, 0}};
    for (const auto &row : table) {
        EXPECT_EQ(codeOf(buttonEvent(true, row.button)), 0) << "press " << row.button;
        EXPECT_EQ(codeOf(buttonEvent(false, row.button)), row.code) << "release " << row.button;
    }
}

TEST_F(EventPump, HatDirectionsAndCentre)
{
    const struct {
        int value;
        int code;
    } table[] = {{SDL_HAT_UP, 5},        {SDL_HAT_DOWN, 6},      {SDL_HAT_LEFT, 7}, {SDL_HAT_RIGHT, 8},
                 {SDL_HAT_CENTERED, 0}, {SDL_HAT_RIGHTUP, 0}, {SDL_HAT_LEFTDOWN, 0}};
    for (const auto &row : table)
        EXPECT_EQ(codeOf(hatEvent(row.value)), row.code) << row.value;
}

TEST_F(EventPump, KeyboardKeys)
{
    const struct {
        SDL_Keycode sym;
        int code;
    } releases[] = {{SDLK_SPACE, 1},  {SDLK_LCTRL, 2}, {SDLK_LSHIFT, 3},   {SDLK_LALT, 4},   {SDLK_ESCAPE, 11},
                    {SDLK_e, 14},     {SDLK_t, 15},    {SDLK_RETURN, 9},   {SDLK_RCTRL, 10}, {SDLK_TAB, 12},
                    {SDLK_BACKSPACE, 13}, {SDLK_q, 0}, {SDLK_UP, 0}};
    for (const auto &row : releases) {
        codeOf(keyEvent(true, row.sym));
        EXPECT_EQ(codeOf(keyEvent(false, row.sym)), row.code) << SDL_GetKeyName(row.sym);
    }
    // Arrows act on the press, and the keyboard's own repeats count as presses.
    EXPECT_EQ(codeOf(keyEvent(true, SDLK_UP)), 5);
    EXPECT_EQ(codeOf(keyEvent(true, SDLK_DOWN)), 6);
    EXPECT_EQ(codeOf(keyEvent(true, SDLK_LEFT, true)), 7);
    EXPECT_EQ(codeOf(keyEvent(true, SDLK_RIGHT, true)), 8);
}

// START+L and START+R belong to the key daemon's backlight keys.
TEST_F(EventPump, StartChordsAreSwallowed)
{
    EXPECT_EQ(codeOf(buttonEvent(true, 7)), 0);
    EXPECT_EQ(codeOf(buttonEvent(true, 4)), 0);
    EXPECT_EQ(codeOf(buttonEvent(false, 4)), 0);
    EXPECT_EQ(codeOf(buttonEvent(false, 7)), 0);
    // Alone again, START gives its code.
    EXPECT_EQ(codeOf(buttonEvent(true, 7)), 0);
    EXPECT_EQ(codeOf(buttonEvent(false, 7)), 9);
}

TEST_F(EventPump, SelectChords)
{
    // SELECT held, L released: nothing; SELECT itself still counts.
    codeOf(buttonEvent(true, 6));
    codeOf(buttonEvent(true, 4));
    EXPECT_EQ(codeOf(buttonEvent(false, 4)), 0);
    EXPECT_EQ(codeOf(buttonEvent(false, 6)), 10);

    // SELECT held, START+L pressed: SELECT's release gives nothing and the L
    // adjustment stays until START is released.
    codeOf(buttonEvent(true, 6));
    codeOf(buttonEvent(true, 7));
    codeOf(buttonEvent(true, 4));
    EXPECT_EQ(codeOf(buttonEvent(false, 4)), 0);
    EXPECT_EQ(codeOf(buttonEvent(false, 6)), 0);
    EXPECT_TRUE(ladjusted);
    EXPECT_EQ(codeOf(buttonEvent(false, 7)), 0);
    EXPECT_FALSE(ladjusted);
    EXPECT_EQ(codeOf(buttonEvent(false, 6)), 10);
}

TEST_F(EventPump, KeyboardChordsFollowTheSameRules)
{
    codeOf(keyEvent(true, SDLK_RETURN));
    codeOf(keyEvent(true, SDLK_BACKSPACE));
    EXPECT_EQ(codeOf(keyEvent(false, SDLK_BACKSPACE)), 0);
    EXPECT_EQ(codeOf(keyEvent(false, SDLK_RETURN)), 0);
    codeOf(keyEvent(true, SDLK_RETURN));
    EXPECT_EQ(codeOf(keyEvent(false, SDLK_RETURN)), 9);
}

TEST_F(EventPump, SticksNavigateByModeAndThreshold)
{
    const struct {
        int mode, axis, value, code;
    } table[] = {
        {1, 0, 10001, 8},  {1, 0, -10001, 7}, {1, 1, 10001, 6}, {1, 1, -10001, 5},
        {1, 0, 10000, 0},  {1, 1, -10000, 0}, {1, 3, 20000, 0}, {1, 4, 20000, 0},
        {2, 3, 20000, 8},  {2, 4, -20000, 5}, {2, 0, 20000, 0}, {3, 0, 20000, 8},
        {3, 4, 20000, 6},  {0, 0, 20000, 0},  {0, 1, -20000, 0},
    };
    for (const auto &row : table) {
        resetEventPumpState();
        gUseJoystick = row.mode;
        EXPECT_EQ(codeOf(axisEvent(row.axis, row.value)), row.code)
            << "mode " << row.mode << " axis " << row.axis << " value " << row.value;
    }
}

TEST_F(EventPump, AHeldStickGivesOneCodeUntilItReturns)
{
    EXPECT_EQ(codeOf(axisEvent(0, 30000)), 8);
    EXPECT_EQ(codeOf(axisEvent(0, 31000)), 0);
    EXPECT_EQ(codeOf(axisEvent(0, 32000)), 0);
    EXPECT_EQ(codeOf(axisEvent(0, 100)), 0);
    EXPECT_FALSE(s_lastPressed[8]);
    EXPECT_EQ(codeOf(axisEvent(0, 30000)), 8);
}

TEST_F(EventPump, TriggersAreDebounced)
{
    EXPECT_EQ(codeOf(axisEvent(2, 20000)), 14);
    // A continuous pull: events less than 66 ms apart give nothing more. A
    // loaded machine may sleep longer than asked; such a step proves nothing.
    uint64_t last = monotonicMs();
    for (int i = 0; i < 6; ++i) {
        SDL_Delay(10);
        uint64_t now = monotonicMs();
        int code = codeOf(axisEvent(2, 20000 + i));
        if (now - last < 50) {
            EXPECT_EQ(code, 0) << i;
        }
        last = now;
    }
    // The threshold is shared by both triggers; values at or below 10 are no pull.
    EXPECT_EQ(codeOf(axisEvent(5, 10)), 0);
    SDL_Delay(90);
    EXPECT_EQ(codeOf(axisEvent(5, 20000)), 15);
}

TEST_F(EventPump, NotificationsPassThrough)
{
    for (int code : {19, 21, 25, 29, 31, 44, 45, 48, 49, 57})
        EXPECT_EQ(codeOf(userEvent(code)), code);
}

TEST_F(EventPump, TheRawEventIsHandedOut)
{
    SDL_Event in = buttonEvent(false, 3), out;
    SDL_zero(out);
    SDL_PushEvent(&in);
    EXPECT_EQ(wait_event(&out), 3);
    EXPECT_EQ(out.type, SDL_JOYBUTTONUP);
    EXPECT_EQ(out.jbutton.button, 3);
    EXPECT_EQ(wait_event(nullptr), 0); // empty queue
}

TEST_F(EventPump, InputIsDroppedWhileTheQuickMenuIsUp)
{
    shelltest::writeFile("/tmp/orvani_osd/osdd_show_up", "");
    codeOf(buttonEvent(true, 1));
    EXPECT_EQ(codeOf(buttonEvent(false, 1)), 0);
    unlink("/tmp/orvani_osd/osdd_show_up");
    EXPECT_EQ(codeOf(buttonEvent(false, 1)), 1);
}

TEST_F(EventPump, AGrabChangeForgetsHalfMadeChords)
{
    codeOf(buttonEvent(true, 7)); // START held when the overlay grabs the input
    shelltest::writeFile("/tmp/orvani_inputd/grab", "1\n");
    EXPECT_EQ(wait_event(nullptr), 0);
    EXPECT_FALSE(startpressed);
    unlink("/tmp/orvani_inputd/grab");
    EXPECT_EQ(codeOf(buttonEvent(false, 4)), 12); // L alone, no START left behind
}

class CountingWindow : public InertWindow {
public:
    static int sBuilt;
    CountingWindow() : InertWindow(-1, -1) { ++sBuilt; }
    int eventHandling() override { return 0; }
};
int CountingWindow::sBuilt = 0;

TEST_F(EventPump, HoldingThePowerKeyOffersTheDialogOnce)
{
    WindowStack stack;
    gWinList = &stack;
    OrvanisWindow *(*realDialog)() = gBuildPoweroffDialog;
    gBuildPoweroffDialog = []() -> OrvanisWindow * { return new CountingWindow; };
    CountingWindow::sBuilt = 0;
    // Events are stamped as they are pushed. A loaded machine may sleep
    // longer than asked; a repeat that came after 1.5 s proves nothing.
    Uint32 pressed = SDL_GetTicks();
    EXPECT_EQ(codeOf(keyEvent(true, SDLK_POWER)), 0);
    SDL_Delay(1000);
    int early = codeOf(keyEvent(true, SDLK_POWER, true)); // 1.0 s: not yet
    if (SDL_GetTicks() - pressed <= 1500) {
        EXPECT_EQ(early, 0);
    }
    if (early == 0) {
        SDL_Delay(600);
        EXPECT_EQ(codeOf(keyEvent(true, SDLK_POWER, true)), 25);
    }
    EXPECT_EQ(codeOf(keyEvent(true, SDLK_POWER, true)), 0); // showing: no second one
    EXPECT_EQ(CountingWindow::sBuilt, 1);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_TRUE(sPoweroffdialogshow);
    freeWindows(stack);
    gBuildPoweroffDialog = realDialog;
    gWinList = nullptr;
}

} // namespace
