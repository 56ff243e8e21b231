/*
 * Runs the hardware tests, each in a window that takes at most one event per eventHandling() call
 * and passes it to handleEvent(). That answers -1 to stay open or CODE_BACK to close, and the LCD,
 * sound, USB keyboard and SD card tests store their verdict just before closing. Keys, joystick
 * buttons and the hat are first turned into one set of command codes, except where the USB test
 * compares raw keys. Timers and the card test's thread work beside the user interface: they change
 * shared counters or progress and post events, while drawing and verdicts stay with the window's
 * own methods.
 */
#include "deskui/settings/hw_test_windows.h"

#include "common/file_helpers.h"
#include "common/logger.h"
#include "common/settings_store.h"
#include "deskui/settings/hw_test_results.h"
#include "deskui/shell/background_music.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/status_bar.h"
#include "deskui/shell/text.h"
#include "deskui/shell/theme.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
const char kKeyTestFlag[] = "/tmp/keytestmode";
const char kMotorGpio[] = "/sys/class/gpio/gpio227/value";
const char kFnGpio[] = "/sys/class/gpio/gpio243/value";
constexpr int kStrExit = 148;
constexpr int kSoundStepMs = 6000;
constexpr int kUsbKeySeconds = 12;

// Falls back to the built-in folder while no theme path is set.
const char *themeFolder()
{
    return gThemePath ? gThemePath : "../res/";
}

// A picture and its place on the 1280x720 screen. The table below is indexed by command code, so
// entry 0 is only a filler and the loops over it start at 1.
struct KeyPicture {
    const char *image;
    SDL_Rect at;
};
// By command code 1..18.
const KeyPicture kKeyPictures[KeyTestWindow2::kCodes] = {
    {nullptr, {0, 0, 0, 0}},
    {"skin/iotesting-key-A.png", {974, 381, 39, 39}},
    {"skin/iotesting-key-B.png", {942, 413, 39, 39}},
    {"skin/iotesting-key-X.png", {942, 349, 39, 39}},
    {"skin/iotesting-key-Y.png", {910, 381, 39, 39}},
    {"skin/iotesting-key-up.png", {301, 363, 24, 30}},
    {"skin/iotesting-key-down.png", {301, 409, 24, 30}},
    {"skin/iotesting-key-left.png", {275, 389, 30, 24}},
    {"skin/iotesting-key-right.png", {321, 389, 30, 24}},
    {"skin/iotesting-key-start.png", {947, 560, 38, 38}},
    {"skin/iotesting-key-select.png", {904, 560, 38, 38}},
    {"skin/iotesting-key-menu.png", {333, 560, 38, 38}},
    {"skin/iotesting-key-L.png", {256, 203, 116, 24}},
    {"skin/iotesting-key-R.png", {907, 203, 116, 24}},
    {"skin/iotesting-key-L2.png", {271, 157, 103, 39}},
    {"skin/iotesting-key-R2.png", {906, 157, 103, 39}},
    {"skin/iotesting-key-power.png", {464, 198, 44, 24}},
    {"skin/iotesting-key-add.png", {768, 198, 51, 24}},
    {"skin/iotesting-key-minus.png", {719, 198, 51, 24}},
};

// A picture that did not load is skipped. The rectangle is a copy, so entries of the const table
// can be passed and their address handed to render().
void drawImage(OrvaniSurface *image, SDL_Rect at)
{
    if (image)
        image->render(nullptr, &at);
}

void drawCentred(const char *text, int y)
{
    DrawString(gListFontTxt, {0, y, 1280, 60}, text, gListColorTxt, ALIGN_CENTER);
}

// A key-up's or user event's code for the tests that wait for a release:
// the key's own code for a key, the event's code for a user event.
int keyUpOrUserCode(const SDL_Event &event)
{
    // Joystick events end up at 0, which is no command code, so these tests react to key releases
    // and posted codes alone.
    if (event.type == SDL_USEREVENT)
        return event.user.code;
    if (event.type == SDL_KEYUP)
        return hwTestKeyCode(event);
    return 0;
}

int pollOne(SDL_Event &event)
{
    // SDL_PollEvent does not wait: with an empty queue it gives 0, the window answers -1 and the
    // caller can go on.
    return SDL_PollEvent(&event);
}

// Runs on the timer's or the card test's thread, so it only posts an event and leaves the drawing
// to the window.
void postRedraw()
{
    postCommandEvent(CODE_REDRAW);
}
} // namespace

// The keyboard keys that stand for the device's buttons; another key gives -1, which callers must
// not use as an index.
int hwTestKeyboardCode(SDL_Keycode key)
{
    switch (key) {
    case SDLK_SPACE: return CODE_A;
    case SDLK_LCTRL: return CODE_B;
    case SDLK_LSHIFT: return CODE_X;
    case SDLK_LALT: return CODE_Y;
    case SDLK_UP: return CODE_UP;
    case SDLK_DOWN: return CODE_DOWN;
    case SDLK_LEFT: return CODE_LEFT;
    case SDLK_RIGHT: return CODE_RIGHT;
    case SDLK_RETURN: return CODE_START;
    case SDLK_RCTRL: return CODE_SELECT;
    case SDLK_ESCAPE: return CODE_MENU;
    case SDLK_TAB: return CODE_L;
    case SDLK_BACKSPACE: return CODE_R;
    case SDLK_e: return CODE_L2;
    case SDLK_t: return CODE_R2;
    case SDLK_POWER: oprintf("pwr\n"); return CODE_POWER;
    case SDLK_VOLUMEUP: return CODE_VOL_UP;
    case SDLK_VOLUMEDOWN: return CODE_VOL_DOWN;
    default: return -1;
    }
}

int hwTestKeyCode(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return hwTestKeyboardCode(event.key.keysym.sym);
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
        static const int kButtons[] = {CODE_B, CODE_A, CODE_Y, CODE_X, CODE_L, CODE_R, CODE_SELECT, CODE_START, CODE_MENU};
        // Button numbers from 9 up have no entry and give -1; button 0 gives CODE_B and button 1
        // CODE_A.
        return event.jbutton.button < 9 ? kButtons[event.jbutton.button] : -1;
    }
    case SDL_JOYHATMOTION:
        // Just the four straight directions have codes. Diagonals and the centre give -1, and
        // handleEvent() tells the centre apart by the hat's value.
        switch (event.jhat.value) {
        case SDL_HAT_UP: return CODE_UP;
        case SDL_HAT_RIGHT: return CODE_RIGHT;
        case SDL_HAT_DOWN: return CODE_DOWN;
        case SDL_HAT_LEFT: return CODE_LEFT;
        default: return -1;
        }
    default: return -1;
    }
}

KeyTestWindow2::KeyTestWindow2() : HwTestWindow(147)
{
    for (int code = 1; code < kCodes; ++code)
        mKeys[code] = LoadOrvaniSurface(themeFolder(), kKeyPictures[code].image);
    mBackground = LoadOrvaniSurface(themeFolder(), "skin/bg-iotesting.png");
    mTipMenu = LoadOrvaniSurface(themeFolder(), "skin/tips-MENU.png");
    mTipStart = LoadOrvaniSurface(themeFolder(), "skin/tips-START.png");
    mVibration = LoadOrvaniSurface(themeFolder(), "skin/ic-vibration.png");
    mFn = LoadOrvaniSurface(themeFolder(), "skin/iotesting-key-fn.png");
    // The flag file exists as long as the window does; the destructor removes it.
    write2File(kKeyTestFlag, "1");
}

KeyTestWindow2::~KeyTestWindow2()
{
    // Whichever way the window goes, the keys go back to the key daemon.
    unlink(kKeyTestFlag);
    // Closing with L and R both held would otherwise leave the motor running.
    if (mLHeld && mRHeld)
        motor(false);
    for (OrvaniSurface *image : mKeys)
        delete image;
    delete mBackground;
    delete mTipMenu;
    delete mTipStart;
    delete mVibration;
    delete mFn;
}

void KeyTestWindow2::motor(bool on)
{
    write2File(kMotorGpio, on ? "1" : "0");
}

int KeyTestWindow2::eventHandling()
{
    SDL_Event event;
    return pollOne(event) ? handleEvent(event) : -1;
}

int KeyTestWindow2::handleEvent(const SDL_Event &event)
{
    int code = hwTestKeyCode(event);
    // Guards each use of code as an index into mPressed: -1 and 0 are shut out, 1 to kCodes - 1
    // pass.
    bool inRange = code > 0 && code < kCodes;
    switch (event.type) {
    case SDL_KEYDOWN:
        if (!inRange)
            return -1;
        mPressed[code] = 1;
        oprintf("keydown mKeyPressed[%d]=%d\n", code, mPressed[code]);
        // MENU going down arms the exit, and START coming up then closes the window. The release
        // of another key, MENU included, disarms it: MENU down, START down, START up closes, but
        // MENU down, MENU up, START up does not.
        if (code == CODE_MENU)
            mExitArmed = true;
        if (code == CODE_L)
            mLHeld = true;
        if (code == CODE_R)
            mRHeld = true;
        return -1;
    case SDL_KEYUP:
        if (code == CODE_L)
            mLHeld = false;
        if (code == CODE_R)
            mRHeld = false;
        // Must come before mExitArmed is cleared below, or START could never close the window.
        if (code == CODE_START && mExitArmed)
            return CODE_BACK;
        if (inRange) {
            mPressed[code] = 0;
            oprintf("keup mKeyPressed[%d]=%d, mKeyRemoved[%d]=%d\n", code, mPressed[code], code, 1);
        }
        mExitArmed = false;
        return -1;
    case SDL_JOYBUTTONDOWN:
        if (code == CODE_L)
            mLHeld = true;
        if (code == CODE_R)
            mRHeld = true;
        // Tested after both flags are updated, so the motor starts with whichever of the two
        // buttons goes down second.
        if (mLHeld && mRHeld)
            motor(true);
        if (inRange)
            mPressed[code] = 1;
        if (code == CODE_MENU)
            mExitArmed = true;
        return -1;
    case SDL_JOYBUTTONUP:
        if (code == CODE_START && mExitArmed) {
            // Stopped by hand, since this return skips the release handling below.
            motor(false);
            return CODE_BACK;
        }
        // The conditional picks which flag to clear. Once L or R is up they are no longer both
        // held, so the motor stops; releasing A while both are held leaves it running.
        if (code == CODE_L || code == CODE_R) {
            (code == CODE_L ? mLHeld : mRHeld) = false;
            motor(false);
        } else if (!(mLHeld && mRHeld)) {
            motor(false);
        }
        if (inRange)
            mPressed[code] = 0;
        mExitArmed = false;
        return -1;
    case SDL_JOYAXISMOTION:
        // Axis 2 stands for L2 and axis 5 for R2, pressed above 0. A value of 0 or less clears the
        // marks of all the keys, not just that of the axis.
        if (event.jaxis.axis == 2 || event.jaxis.axis == 5) {
            if (event.jaxis.value > 0)
                mPressed[event.jaxis.axis == 2 ? CODE_L2 : CODE_R2] = 1;
            else
                memset(mPressed, 0, sizeof mPressed);
        }
        return -1;
    case SDL_JOYHATMOTION:
        if (inRange) {
            // Directions add up while the hat moves, as nothing is unmarked until it is centred.
            mPressed[code] = 1;
            mLastHat = code;
        } else if (event.jhat.value == SDL_HAT_CENTERED && mLastHat > 0) {
            // A centred hat does not say which direction was let go, so all marks are cleared.
            // mLastHat keeps a centre event that comes before the first direction from doing this.
            memset(mPressed, 0, sizeof mPressed);
        }
        return -1;
    default:
        return -1;
    }
}

int KeyTestWindow2::draw()
{
    draw_back(getLangStr(mTitle), mType, "", "", "");
    drawImage(mBackground, {0, 0, 1280, 720});
    // The way out, "MENU + START Exit", in the middle of the bottom bar.
    int x = 820;
    if (mTipMenu) {
        // 685 is the middle of the text boxes, which start at 650 and are 70 high, so pictures of
        // different heights line up with the text. x moves on by each part's width plus 8: a tip
        // 60 wide takes it from 820 to 888.
        drawImage(mTipMenu, {x, 685 - mTipMenu->getHeight() / 2, mTipMenu->getWidth(), mTipMenu->getHeight()});
        x += mTipMenu->getWidth() + 8;
    }
    x += DrawString(gStatFont, {x, 650, 40, 70}, "+", gStatColorTxt, ALIGN_LEFT_MIDDLE) + 8;
    if (mTipStart) {
        drawImage(mTipStart, {x, 685 - mTipStart->getHeight() / 2, mTipStart->getWidth(), mTipStart->getHeight()});
        x += mTipStart->getWidth() + 8;
    }
    DrawString(gStatFont, {x, 650, 300, 70}, getLangStr(kStrExit), gStatColorTxt, ALIGN_LEFT_MIDDLE);
    for (int code = 1; code < kCodes; ++code)
        if (mPressed[code])
            drawImage(mKeys[code], kKeyPictures[code].at);
    if (mLHeld && mRHeld && mVibration)
        drawImage(mVibration, {600, 83, mVibration->getWidth(), mVibration->getHeight()});
    // The pin is read anew with each draw, because handleEvent() has no event for it. At most 4 of
    // the 8 bytes are filled, which leaves room for the closing NUL.
    char value[8] = "";
    FILE *fp = fopen(kFnGpio, "re");
    if (!fp) {
        oprintf("Cannot open file: %s\n", kFnGpio);
    } else {
        size_t got = fread(value, 1, 4, fp);
        value[got] = '\0';
        fclose(fp);
    }
    // "1" shows the picture and "0" or an empty read hides it; a file that cannot be opened shows
    // it too.
    if ((!fp || atoi(value) != 0) && mFn)
        drawImage(mFn, {139, 605, mFn->getWidth(), mFn->getHeight()});
    return 0;
}

namespace {
const SDL_Color kLcdColours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255},
                                 {0, 0, 0, 255}};
// Must equal the number of colours above: both the wrapping of mColour and the bounds of the table
// rest on it.
constexpr int kLcdColourCount = 5;
} // namespace

LCDTestWindow::LCDTestWindow() : HwTestWindow(-1) {}

int LCDTestWindow::eventHandling()
{
    SDL_Event event;
    return pollOne(event) ? handleEvent(event) : -1;
}

int LCDTestWindow::handleEvent(const SDL_Event &event)
{
    int code = keyUpOrUserCode(event);
    // A is a pass and B a fail; either is stored before the window closes.
    if (code == CODE_A || code == CODE_B) {
        setHardwareTestStatus(kHwLcdTest, code == CODE_A ? 1 : -1);
        return CODE_BACK;
    }
    // Adding the count less one steps back without going negative: from 0, (0 + 5 - 1) % 5 gives
    // 4, the last colour.
    if (code == CODE_LEFT)
        mColour = (mColour + kLcdColourCount - 1) % kLcdColourCount;
    else if (code == CODE_RIGHT)
        mColour = (mColour + 1) % kLcdColourCount;
    return -1;
}

int LCDTestWindow::draw()
{
    // One plain colour over every pixel: dead or stuck pixels stand out.
    const SDL_Color &colour = kLcdColours[mColour];
    SDL_SetRenderDrawColor(gRenderer, colour.r, colour.g, colour.b, 255);
    SDL_RenderFillRect(gRenderer, nullptr);
    return 0;
}

// Read once, when a window starts its timer, so a new value applies to windows opened afterwards.
Uint32 SoundTestWindow::sStepMs = kSoundStepMs;

SoundTestWindow::SoundTestWindow() : HwTestWindow(-1)
{
    pauseBackgroundMusic();
    restartBackgroundMusic();
    // The first level is set before the timer starts, so no tick can come in between.
    playStepVolume();
    mTimer.start(sStepMs, [this](Uint32 interval) { return tick(interval); });
}

SoundTestWindow::~SoundTestWindow()
{
    // First, so that no level ends while the window goes.
    mTimer.stop();
    oprintf("restore volume %d\n", restoreBackgroundMusic());
}

void SoundTestWindow::playStepVolume()
{
    // The step is copied first and the volume worked out from the copy. A tick arriving in between
    // leaves mSteps ahead, and the next refresh() catches up.
    mStepsPlayed = mSteps;
    // Steps 0, 1 and 2 give 42, 85 and 128; step 3 starts again at 42.
    int volume = (mStepsPlayed % 3 + 1) * 128 / 3;
    oprintf("play music vollume %d\n", volume);
    setMusicVolume(volume);
}

void SoundTestWindow::refresh()
{
    // Several ticks since the last call lead to one change, straight to the latest level.
    if (mSteps != mStepsPlayed)
        playStepVolume();
}

Uint32 SoundTestWindow::tick(Uint32 interval)
{
    // SDL's timer thread only counts and wakes the window; the volume is
    // set by the user-interface thread, which may be reopening the mixer.
    ++mSteps;
    postRedraw();
    // SDL repeats a timer with the interval its callback returns; 0 would end it.
    return interval;
}

int SoundTestWindow::eventHandling()
{
    SDL_Event event;
    return pollOne(event) ? handleEvent(event) : -1;
}

int SoundTestWindow::handleEvent(const SDL_Event &event)
{
    int code = keyUpOrUserCode(event);
    if (code == CODE_B) {
        setHardwareTestStatus(kHwSoundTest, -1);
        return CODE_BACK;
    }
    // A pass counts only once every level has been heard.
    if (code == CODE_A && mSteps >= 3) {
        setHardwareTestStatus(kHwSoundTest, 1);
        return CODE_BACK;
    }
    return -1;
}

int SoundTestWindow::draw()
{
    draw_back("", mType, "", "", "");
    static const char *const kLevels[] = {"Play Music in 1/3 of max volume", "Play Music in 2/3 of max volume",
                                          "Play Music in max volume"};
    // The same remainder as in playStepVolume(), so the text names the level of the current step.
    drawCentred(kLevels[mSteps % 3], 250);
    drawCentred("Press B when fail", 330);
    if (mSteps >= 3)
        drawCentred("Press A when pass", 410);
    return 0;
}

namespace {
struct UsbKey {
    SDL_Keycode key;
    const char *name;
};
// The keys in the order they must be pressed; mNext is the index of the one awaited.
const UsbKey kUsbKeys[] = {{SDLK_UP, "UP"}, {SDLK_DOWN, "DOWN"}, {SDLK_LEFT, "LEFT"}, {SDLK_RIGHT, "RIGHT"},
                           {SDLK_u, "u"},   {SDLK_s, "s"},       {SDLK_b, "b"}};
constexpr int kUsbKeyCount = 7;
} // namespace

Uint32 SDLKeyTestWindow::sSecondMs = 1000;

SDLKeyTestWindow::SDLKeyTestWindow() : HwTestWindow(-1)
{
    mTimer.start(sSecondMs, [this](Uint32 interval) { return tick(interval); });
}

SDLKeyTestWindow::~SDLKeyTestWindow()
{
    mTimer.stop();
}

Uint32 SDLKeyTestWindow::tick(Uint32 interval)
{
    // The decremented value is kept in a local, so the choice of event rests on this tick's own
    // count. At 0 and below each further tick posts the expiry again until the window closes.
    int left = --mSecondsLeft;
    postCommandEvent(left <= 0 ? CODE_KEYTEST_TICK : CODE_REDRAW);
    return interval;
}

int SDLKeyTestWindow::eventHandling()
{
    SDL_Event event;
    return pollOne(event) ? handleEvent(event) : -1;
}

int SDLKeyTestWindow::handleEvent(const SDL_Event &event)
{
    // The count is checked again because the notice may be stale: if the right key is handled
    // after the tick was posted, mSecondsLeft is back at 12 and the test goes on.
    bool expired = event.type == SDL_USEREVENT && event.user.code == CODE_KEYTEST_TICK && mSecondsLeft <= 0;
    bool escape = event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_ESCAPE;
    if (expired || escape) {
        setHardwareTestStatus(kHwUsbKeyboardTest, -1);
        return CODE_BACK;
    }
    // Compares raw keys, since u, s and b have no command code. A wrong key is ignored: it neither
    // fails the test nor resets the time.
    if (event.type == SDL_KEYUP && event.key.keysym.sym == kUsbKeys[mNext].key) {
        if (++mNext == kUsbKeyCount) {
            setHardwareTestStatus(kHwUsbKeyboardTest, 1);
            return CODE_BACK;
        }
        // Each right key allows a fresh 12 seconds for the next one.
        mSecondsLeft = kUsbKeySeconds;
    }
    return -1;
}

int SDLKeyTestWindow::draw()
{
    draw_back("", mType, "", "", "");
    drawCentred("Please plug in usb keyboard", 280);
    char line[96];
    // After the last key mNext is 7, one past the table, so a draw at that point names entry 0
    // instead. The atomic count is loaded explicitly because it cannot be passed to a variadic
    // function itself.
    snprintf(line, sizeof line, "and press %s in %d seconds", kUsbKeys[mNext < kUsbKeyCount ? mNext : 0].name,
             mSecondsLeft > 0 ? mSecondsLeft.load() : 0);
    drawCentred(line, 360);
    return 0;
}

SDCardTestWindow::SDCardTestWindow() : HwTestWindow(-1)
{
    // The thread is given this window and writes into its mProgress, so the window must outlive
    // it.
    mThread = SDL_CreateThread(run, "sdcardtestthread", this);
}

SDCardTestWindow::~SDCardTestWindow()
{
    // Waits until the test has ended, before mProgress is destroyed with the window.
    if (mThread)
        SDL_WaitThread(mThread, nullptr);
}

// Static because SDL takes a plain function for a thread; the window comes in as the argument. The
// return value is not used, as the result is read from mProgress.
int SDCardTestWindow::run(void *self)
{
    runSdCardTest("/mnt/SDCARD/testfile", static_cast<SDCardTestWindow *>(self)->mProgress, postRedraw);
    return 0;
}

int SDCardTestWindow::eventHandling()
{
    SDL_Event event;
    return pollOne(event) ? handleEvent(event) : -1;
}

int SDCardTestWindow::handleEvent(const SDL_Event &event)
{
    // No key closes the window while the test runs, so a verdict is never taken from half a test.
    if (!mProgress.done())
        return -1;
    // A key closes it: a key released, or a key code the key repeat posts.
    // The threads' own notices (this test's refresh, the battery, the
    // storage) are user events too and must not take the verdict.
    bool key = event.type == SDL_KEYUP ||
               (event.type == SDL_USEREVENT && event.user.code >= CODE_A && event.user.code <= CODE_R2);
    if (!key)
        return -1;
    // The key pressed does not matter, B included: the verdict is the test's own.
    setHardwareTestStatus(kHwSdCardTest, mProgress.passed() ? 1 : -1);
    return CODE_BACK;
}

int SDCardTestWindow::draw()
{
    draw_back("", mType, "", "", "");
    char line[96];
    // Bytes and milliseconds to MB/s with 1 MB as 1048576 bytes: 10485760 bytes in 2000 ms give
    // 5.00.
    auto speed = [](int bytes, int ms) { return bytes / 1048576.0 / (ms / 1000.0); };
    // A time of 0 means the speed is not known yet, so the byte count is shown; this also keeps
    // speed() from dividing by zero.
    if (mProgress.writeMs == 0) {
        snprintf(line, sizeof line, "writed %d bytes", mProgress.written.load());
    } else {
        snprintf(line, sizeof line, "write speed %.2f MB/s", speed(mProgress.written, mProgress.writeMs));
    }
    drawCentred(line, 280);
    if (mProgress.readMs == 0)
        snprintf(line, sizeof line, "readed %d bytes", mProgress.read.load());
    else
        snprintf(line, sizeof line, "read speed %.2f MB/s", speed(mProgress.read, mProgress.readMs));
    drawCentred(line, 360);
    // The failure text is looked at only once the test is done, and an empty one draws nothing.
    if (mProgress.done() && mProgress.failure[0])
        drawCentred(mProgress.failure, 440);
    return 0;
}
