/*
 * Translates SDL input and user events into the menu's command codes, one event per wait_event
 * call. Buttons report their code on release, so that a press can first become part of a chord
 * with Start or Select, while directions report on press and feed the key repeat. The chord flags,
 * stick latches and timestamps carry state from one event to the next, so events must pass through
 * in order. The same path opens the power-off dialog on a long press and reopens the mixer after
 * an audio change; gMixerLock and smixeropend keep the key click away from a mixer that is closed.
 */
#include "deskui/shell/event_pump.h"
#include "deskui/shell/device_utils.h"

#include "common/child_process.h"
#include "common/device_control.h"
#include "common/environment.h"
#include "common/logger.h"
#include "common/process_lookup.h"
#include "common/settings_store.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/joystick.h"
#include "deskui/shell/key_repeat.h"
#include "deskui/shell/monotonic.h"
#include "deskui/shell/power_off.h"
#include "deskui/shell/status_sources.h"
#include "deskui/shell/theme.h"

#include <SDL2/SDL_mixer.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

bool startpressed = false;
bool selectpressed = false;
bool ladjusted = false;
bool radjusted = false;
int s_lastGrab = 0;
// Indexed directly by the direction codes, so the largest of those must stay below 9.
bool s_lastPressed[9] = {};
Uint32 powerpressedms = 0;
std::atomic<bool> sPoweroffdialogshow{false};
std::atomic<bool> smixeropend{true};
OrvanisWindow *(*gBuildPoweroffDialog)() = buildPoweroffDialog;

namespace {
constexpr int kStickThreshold = 10000;
constexpr int kTriggerThreshold = 10;
constexpr uint64_t kTriggerDebounceMs = 66;
constexpr Uint32 kPowerHoldMs = 1500;

uint64_t lastms = 0; // last trigger event above the threshold, monotonic

void clearChords()
{
    startpressed = false;
    selectpressed = false;
    ladjusted = false;
    radjusted = false;
}

// Compares the marker file with the last known state and acts on a change in either direction.
// Dropping the chords then keeps a Start held before the change from swallowing a shoulder button
// after it.
void orvani_check_grab()
{
    int grab = access("/tmp/orvani_inputd/grab", F_OK) == 0 ? 1 : 0;
    if (grab != s_lastGrab) {
        s_lastGrab = grab;
        clearChords();
    }
}

// Serves both shoulder buttons. With Start or Select held the release belongs to a chord and
// yields 0, so the window does not also see a plain L or R.
int chordL(int code, const char *name)
{
    oprintf("%s select=%d, start=%d\n", name, selectpressed ? 1 : 0, startpressed ? 1 : 0);
    return selectpressed || startpressed ? 0 : code;
}

// Leaves the adjusted flags set, since Start may still be held; chordStart clears them when it is
// released.
int chordSelect()
{
    selectpressed = false;
    return radjusted || ladjusted ? 0 : CODE_SELECT;
}

// Ends the chord. Start down, L down, L up, Start up gives 0 for both releases, because L set
// ladjusted while Start was held; Start pressed and released alone gives CODE_START.
int chordStart()
{
    startpressed = false;
    if (radjusted || ladjusted) {
        radjusted = false;
        ladjusted = false;
        return 0;
    }
    return CODE_START;
}

int buttonReleased(int button)
{
    oprintf("joybuttonup %d\n", button);
    switch (button) {
    case 1: return CODE_A;
    case 0: return CODE_B;
    case 3: return CODE_X;
    case 2: return CODE_Y;
    case 8: return CODE_MENU;
    case 4: return chordL(CODE_L, "hotkey1");
    case 5: return chordL(CODE_R, "hotkey2");
    case 6: return chordSelect();
    case 7: return chordStart();
    default: return 0;
    }
}

void buttonPressed(int button)
{
    if (button == 7)
        startpressed = true;
    else if (button == 6)
        selectpressed = true;
    else if (button == 4 && startpressed)
        ladjusted = true;
    else if (button == 5 && startpressed)
        radjusted = true;
    reset_repeat_key();
}

// A diagonal or the centred position matches none of the four cases, so it stops the repeat
// instead of picking a direction.
int hatMoved(int value)
{
    int code = 0;
    switch (value) {
    case SDL_HAT_UP: code = CODE_UP; break;
    case SDL_HAT_DOWN: code = CODE_DOWN; break;
    case SDL_HAT_LEFT: code = CODE_LEFT; break;
    case SDL_HAT_RIGHT: code = CODE_RIGHT; break;
    default:
        reset_repeat_key();
        return 0;
    }
    update_repeat_key(code);
    return code;
}

// gUseJoystick selects the axes: 1 takes axes 0 and 1, 2 takes axes 3 and 4, and 3 takes both
// pairs.
bool isHorizontalAxis(int axis)
{
    return (axis == 0 && (gUseJoystick == 1 || gUseJoystick == 3)) ||
           (axis == 3 && (gUseJoystick == 2 || gUseJoystick == 3));
}

bool isVerticalAxis(int axis)
{
    return (axis == 1 && (gUseJoystick == 1 || gUseJoystick == 3)) ||
           (axis == 4 && (gUseJoystick == 2 || gUseJoystick == 3));
}

bool anyLatch()
{
    return s_lastPressed[CODE_UP] || s_lastPressed[CODE_DOWN] || s_lastPressed[CODE_LEFT] ||
           s_lastPressed[CODE_RIGHT];
}

// One push gives one code: further axis events past the threshold find the latch set and return 0.
// From then on the key repeat supplies the repeated moves.
int latchDirection(int code)
{
    if (s_lastPressed[code])
        return 0;
    s_lastPressed[code] = true;
    update_repeat_key(code);
    return code;
}

int axisMoved(int axis, int value)
{
    if ((axis == 2 || axis == 5) && value > kTriggerThreshold) {
        uint64_t now = monotonicMs();
        // The gap is measured from the last event above the threshold, not from the last accepted
        // one, so a moving trigger stays silent. Events at 1000, 1050 and 1100 ms give one code at
        // 1000; the next at 1200 is 100 ms later and counts again. Both triggers share this time.
        uint64_t diff = now - lastms;
        lastms = now;
        if (diff > kTriggerDebounceMs)
            return axis == 2 ? CODE_L2 : CODE_R2;
    }
    if (gUseJoystick == 0)
        return 0;
    bool latchedBefore = anyLatch();
    bool cleared = false;
    if (isHorizontalAxis(axis)) {
        if (value > kStickThreshold)
            return latchDirection(CODE_RIGHT);
        if (value < -kStickThreshold)
            return latchDirection(CODE_LEFT);
        s_lastPressed[CODE_LEFT] = s_lastPressed[CODE_RIGHT] = false;
        cleared = true;
    } else if (isVerticalAxis(axis)) {
        if (value > kStickThreshold)
            return latchDirection(CODE_DOWN);
        if (value < -kStickThreshold)
            return latchDirection(CODE_UP);
        s_lastPressed[CODE_UP] = s_lastPressed[CODE_DOWN] = false;
        cleared = true;
    }
    // The repeat stops only when the last held direction is let go. Testing latchedBefore keeps
    // small movements around the centre from stopping a repeat that the hat started.
    if (cleared && latchedBefore && !anyLatch())
        reset_repeat_key();
    return 0;
}

int keyReleased(SDL_Keycode key)
{
    switch (key) {
    case SDLK_SPACE: return CODE_A;
    case SDLK_LCTRL: return CODE_B;
    case SDLK_LSHIFT: return CODE_X;
    case SDLK_LALT: return CODE_Y;
    case SDLK_ESCAPE: return CODE_MENU;
    case SDLK_e: return CODE_L2;
    case SDLK_t: return CODE_R2;
    case SDLK_RETURN: return chordStart();
    case SDLK_RCTRL: return chordSelect();
    case SDLK_TAB: return chordL(CODE_L, "hotkey1");
    case SDLK_BACKSPACE: return chordL(CODE_R, "hotkey2");
    default: return 0;
    }
}

// The first press just notes its time; the key's repeat events then measure the hold. Pressed at
// 10000, a repeat at 11500 is still too early and one at 11501 opens the dialog. The unsigned
// subtraction stays right when the timestamp wraps.
int powerKeyPressed(const SDL_KeyboardEvent &key)
{
    oprintf("sdlk_power_down %d %d , %d - %d = %d\n", key.repeat, sPoweroffdialogshow ? 1 : 0,
            static_cast<int>(key.timestamp), static_cast<int>(powerpressedms),
            static_cast<int>(key.timestamp - powerpressedms));
    if (sPoweroffdialogshow)
        return 0;
    if (!key.repeat) {
        powerpressedms = key.timestamp;
        return 0;
    }
    if (key.timestamp - powerpressedms <= kPowerHoldMs || !gBuildPoweroffDialog || !gWinList)
        return 0;
    oprintf("show poweroff dialog\n");
    OrvanisWindow *dialog = gBuildPoweroffDialog();
    if (!dialog)
        return 0;
    dialog->init();
    gWinList->push_back(dialog);
    // Set only once a dialog exists, so a builder that returns null is tried again on the next
    // repeat.
    sPoweroffdialogshow = true;
    return CODE_REDRAW;
}

int keyPressed(const SDL_KeyboardEvent &key)
{
    switch (key.keysym.sym) {
    case SDLK_UP: return CODE_UP;
    case SDLK_DOWN: return CODE_DOWN;
    case SDLK_LEFT: return CODE_LEFT;
    case SDLK_RIGHT: return CODE_RIGHT;
    case SDLK_RETURN:
        startpressed = true;
        return 0;
    case SDLK_RCTRL:
        selectpressed = true;
        return 0;
    case SDLK_TAB:
        if (startpressed)
            ladjusted = true;
        return 0;
    case SDLK_BACKSPACE:
        if (startpressed)
            radjusted = true;
        return 0;
    case SDLK_POWER:
        return powerKeyPressed(key);
    default:
        return 0;
    }
}

// The audio output changed (headphones or a Bluetooth device came or went):
// the mixer is opened again on the new output.
void reopenAudio()
{
    if (access("/tmp/system_suspend", F_OK) != 0)
        sunxi_set_volume(GetKeyShm(&gShmInfo, SLOT_VOLUME));
    // Held for the whole reopen, as openMixerOutput asks, so a click from the repeat thread waits
    // until the new mixer state is settled. The mutex is not recursive, so nothing called below
    // may take it again.
    std::lock_guard<std::mutex> hold(gMixerLock);
    smixeropend = false;
    Mix_CloseAudio();
    std::string btAddress;
    // Bluetooth is used only when its manager process runs and an audio device with a known
    // address is found; otherwise the default output is chosen.
    bool bluetooth = check_process_exist("orvani_btmanager", 0, 0) >= 0 &&
                     btSpecificDevice("audio", &btAddress) == 1 && !btAddress.empty();
    int rate = kMixerRate;
    if (bluetooth) {
        oprintf("use bluetooth : bluealsa\n");
        setEnvironment("AUDIODEV", "bluealsa");
        rate = access("/mnt/SDCARD/bt_headphone_48000", F_OK) == 0 ? 48000 : 44100;
        // The audio subsystem takes the new device only when started again.
        oprintf("quit audio for bluealsa\n");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_Delay(50);
        oprintf("init audio for bluealsa\n");
        SDL_InitSubSystem(SDL_INIT_AUDIO);
        SDL_Delay(50);
    } else {
        setEnvironment("AUDIODEV", "default");
    }
    if (openMixerOutput(rate) != 0) {
        oprintf("open auido fail: %s\n", Mix_GetError());
        // The flag stays false, so playKeyClick returns early until a later reopen succeeds.
        smixeropend = false;
        Mix_PauseMusic();
        if (bluetooth)
            btMarkDeviceDisconnected(btAddress);
        return;
    }
    // Closing the mixer stopped the music, so it starts again from the beginning and loops without
    // end.
    if (gBGMMusic)
        Mix_PlayMusic(gBGMMusic, -1);
    smixeropend = true;
    if (!bluetooth) {
        clearBtAlsaControl();
        return;
    }
    detectBtAlsaControl();
    char control[128] = {};
    if (FILE *fp = fopen("/tmp/bt_alsa_volume_dev", "re")) {
        if (!fgets(control, sizeof control, fp))
            control[0] = '\0';
        fclose(fp);
    }
    // fgets keeps the line end, which would otherwise become part of the control name given to
    // amixer.
    control[strcspn(control, "\r\n")] = '\0';
    // Scales the volume setting to 0..127 in whole numbers: 10 gives 10 * 127 / 20 = 63, and 20
    // gives 127.
    if (control[0])
        runProgram({"amixer", "-D", "bluealsa", "sset", control,
                    std::to_string(GetKeyShm(&gShmInfo, SLOT_VOLUME) * 127 / 20)});
}

bool clicks(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_JOYHATMOTION: return event.jhat.value != SDL_HAT_CENTERED;
    case SDL_JOYBUTTONDOWN: return true;
    // Only the first press of the power key clicks, not the repeats that time the hold.
    case SDL_KEYDOWN: return event.key.keysym.sym == SDLK_POWER && !event.key.repeat;
    default: return false;
    }
}
} // namespace

void playKeyClick()
{
    if (!gEnableKeyTone)
        return;
    std::lock_guard<std::mutex> hold(gMixerLock);
    if (!smixeropend || !gKeyChunk)
        return;
    // Stops sounds on all channels so that quick presses do not pile up. Music is not a channel
    // and plays on.
    Mix_HaltChannel(-1);
    if (Mix_PlayChannel(-1, gKeyChunk, 0) == -1)
        oprintf("Mix_PlayChunk: %s\n", Mix_GetError());
}

void resetEventPumpState()
{
    clearChords();
    s_lastGrab = 0;
    for (bool &latch : s_lastPressed)
        latch = false;
    lastms = 0;
    powerpressedms = 0;
    sPoweroffdialogshow = false;
}

int wait_event(SDL_Event *out)
{
    // Runs before the poll, so a grab change is noticed even when no event is waiting.
    orvani_check_grab();
    SDL_Event event;
    if (SDL_PollEvent(&event) != 1)
        return 0;
    // The event is already off the queue here, so input that arrives while this marker exists is
    // dropped, and out is left unwritten.
    if (access("/tmp/orvani_osd/osdd_show_up", F_OK) == 0)
        return 0;
    if (clicks(event))
        playKeyClick();
    if (out)
        *out = event;

    switch (event.type) {
    case SDL_JOYBUTTONUP:
        return buttonReleased(event.jbutton.button);
    case SDL_JOYBUTTONDOWN:
        buttonPressed(event.jbutton.button);
        return 0;
    case SDL_JOYHATMOTION:
        return hatMoved(event.jhat.value);
    case SDL_JOYAXISMOTION:
        return axisMoved(event.jaxis.axis, event.jaxis.value);
    case SDL_KEYUP:
        return keyReleased(event.key.keysym.sym);
    case SDL_KEYDOWN:
        return keyPressed(event.key);
    case SDL_USEREVENT:
        if (event.user.code == CODE_AUDIO_CHANGED)
            reopenAudio();
        // The code is passed on even after the audio was reopened, so the window can react to it
        // too.
        return event.user.code;
    case SDL_JOYDEVICEADDED:
    case SDL_CONTROLLERDEVICEADDED:
        oprintf("joystick add %d\n", static_cast<int>(event.jdevice.which));
        // Both adding and removing close and reopen the joystick, so the handle follows the
        // devices now present.
        closeJoyStick();
        initJoyStick();
        return 0;
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEREMOVED:
        oprintf("joystick remove %d\n", static_cast<int>(event.jdevice.which));
        closeJoyStick();
        initJoyStick();
        return 0;
    default:
        return 0;
    }
}
