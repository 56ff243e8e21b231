/*
 * Shows both analogue sticks live and runs the calibration of one of them. One thread per serial
 * port cuts the incoming bytes into frames and hands positions to onFrame, which feeds either the
 * live view or the calibrator, depending on the calibrator's state. The UI thread polls SDL
 * events, draws, and starts, cancels or saves a calibration; the stick picked in the popup comes
 * back as an SDL user event. One mutex guards the live positions, another the calibrator's changes
 * and the stored calibrations. init() starts the threads, and they are joined before the window is
 * destroyed.
 */
#include "deskui/settings/joypad_test_window.h"

#include "common/logger.h"
#include "common/settings_store.h"
#include "common/stick_frame.h"
#include "common/uart_setup.h"
#include "deskui/settings/hw_test_windows.h"
#include "deskui/settings/joypad_calibration_file.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/image_loader.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/list_popup.h"
#include "deskui/shell/popup_window.h"
#include "deskui/shell/status_bar.h"
#include "deskui/shell/background.h"
#include "deskui/shell/text.h"
#include "platform/serial.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <time.h>
#include <unistd.h>

namespace {
// Text ids handed to getLangStr; the numbers have to match the entries of the language tables.
enum LangId {
    kStrExit = 148,
    kStrLeftJoystick = 153,
    kStrRightJoystick = 154,
    kStrRotate = 155,
    kStrAdjustComplete = 156,
    kStrPleasePress = 157,
    kStrBKey = 158,
    kStrToExit = 159,
    kStrRelease = 170,
    kStrAKey = 201,
};

constexpr int kLeft = 0, kRight = 1;
// Silence this long is only logged. It is also the longest a reader may take to notice a stop when
// there is no wake pipe.
constexpr int kReceiveTimeoutMs = 10000;
constexpr int kPassPauseMs = 16;
constexpr size_t kLongestRead = 99;
constexpr int kBarY = 650;
constexpr int kClockX = 600;
constexpr int kLeftPadX = 150, kRightPadX = 830, kPadY = 210;

// Index into the per-stick arrays; any side other than the left stick counts as the right one.
int sideIndex(int side)
{
    return side == StickCalibrator::kLeftStick ? kLeft : kRight;
}

// Monotonic time, so setting the wall clock during a calibration does not disturb the times given
// to the calibrator.
long nowMs()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// The offset of the spot from the pad's centre along one axis, opposite to
// the raw deflection; a deflection of a seventh of the half range or less
// shows as rest.
int spotOffset(int raw, int minimum, int zero, int maximum, int travel)
{
    // Readings beyond the calibrated range are clamped, so the spot cannot leave its travel.
    raw = raw < minimum ? minimum : raw > maximum ? maximum : raw;
    if (raw > zero) {
        int half = maximum - zero, deflection = raw - zero;
        // Integer division sets the edge of the dead zone: with half 70, a deflection of 10 gives
        // 7 and shows as rest, while 11 gives 6 and, with travel 100, moves the spot by -15. The
        // deflection is at least 1 here, so it never divides by zero.
        if (half <= 0 || half / deflection >= 7)
            return 0;
        return -static_cast<int>(static_cast<long long>(travel) * deflection / half);
    }
    if (raw < zero) {
        int half = zero - minimum, deflection = zero - raw;
        if (half <= 0 || half / deflection >= 7)
            return 0;
        return static_cast<int>(static_cast<long long>(travel) * deflection / half);
    }
    return 0;
}

// Messages longer than 255 characters are cut. The finished text goes through "%s" so that a
// percent sign in it is not read as a format again.
void noteToLog(const char *format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    oprintf("%s", text);
}
} // namespace

// Only names the port and side of each reader; no port is opened and no thread runs before init().
JoypadTestWindow::JoypadTestWindow() : OrvanisWindow(kTitle, WINDOW_TYPE_STICK_TEST)
{
    mReaders[kLeft].port = "/dev/ttyS4";
    mReaders[kLeft].name = "left_thread";
    mReaders[kLeft].side = StickCalibrator::kLeftStick;
    mReaders[kRight].port = "/dev/ttyS3";
    mReaders[kRight].name = "right_thread";
    mReaders[kRight].side = StickCalibrator::kRightStick;
}

JoypadTestWindow::~JoypadTestWindow()
{
    // Needed even if quit() was never called: the threads use this object, and destroying a
    // std::thread that is still joinable ends the program.
    stopReaders();
}

void JoypadTestWindow::init()
{
    // A second call must not start the threads again, since assigning to a joinable std::thread
    // terminates the process.
    if (mStarted)
        return;
    mStarted = true;
    {
        std::lock_guard<std::mutex> lock(mCalibrationLock);
        mStored[kLeft] = pk_read_cal_config(STICK_CALIBRATION_LEFT_FILE);
        mStored[kRight] = pk_read_cal_config(STICK_CALIBRATION_RIGHT_FILE);
        mCalibrator.stop();
    }
    // Set before the threads start, because they are the ones that open and configure the ports.
    orvani_uart_set_note_printer(noteToLog);
    // The pipe lets stopReaders() interrupt a poll. Without it the window still works, but closing
    // may wait for a receive timeout.
    if (pipe2(mWake, O_CLOEXEC | O_NONBLOCK) != 0) {
        oprintf("joypad test: no wake pipe: %s\n", strerror(errno));
        mWake[0] = mWake[1] = -1;
    }
    for (Reader &reader : mReaders) {
        {
            std::lock_guard<std::mutex> lock(reader.runLock);
            reader.run = true;
        }
        reader.thread = std::thread(&JoypadTestWindow::readFrames, this, std::ref(reader));
    }
}

// Runs from both quit() and the destructor. After the first pass no thread is joinable and both
// descriptors are -1, so a repeat does nothing.
void JoypadTestWindow::stopReaders()
{
    for (Reader &reader : mReaders) {
        std::lock_guard<std::mutex> lock(reader.runLock);
        reader.run = false;
    }
    // Written after the run flags are cleared, so a woken reader finds its flag already false. The
    // single byte is never read, which keeps the pipe readable and wakes both readers, in
    // whichever poll they are.
    if (mWake[1] >= 0) {
        char byte = 1;
        ssize_t written = write(mWake[1], &byte, 1);
        (void)written;
    }
    for (Reader &reader : mReaders)
        if (reader.thread.joinable())
            reader.thread.join();
    // Closed only after the joins: a reader still polling could otherwise wait on a descriptor
    // number that has been reused.
    for (int &fd : mWake) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

void JoypadTestWindow::quit()
{
    stopReaders();
}

// One controller half: the frames found in each read, wherever the reads
// cut them (the stick daemon may be reading the same port and take bytes of
// its own), the newest of each read as the stick's position.
void JoypadTestWindow::readFrames(Reader &reader)
{
    int fd = orvani_uart_open(reader.port);
    if (fd < 0) {
        oprintf("%s open tty fail\n", reader.name);
        return;
    }
    oprintf("%s start\n", reader.name);
    orvani_uart_set(fd, 19200, 0, 8, 1, 'N');
    // Lives across reads, so a frame split between two of them can still be completed.
    StickFrameStream stream{};
    uint8_t buffer[kLongestRead + 1];
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(reader.runLock);
            if (!reader.run)
                break;
        }
        // The second entry's revents starts at 0, so the wake test below stays false when only the
        // port is polled.
        struct pollfd ready[2] = {{fd, POLLIN, 0}, {mWake[0], POLLIN, 0}};
        int n = poll(ready, mWake[0] >= 0 ? 2 : 1, kReceiveTimeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0 && (ready[1].revents & POLLIN))
            continue;  // closing: the run flag says so
        if (n == 0) {
            oprintf("cannot receive data\n");
            continue;
        }
        // A poll that failed is treated like a failed read; errno then still tells a passing
        // interruption from a lost port.
        ssize_t length = n > 0 ? serial_read(fd, buffer, kLongestRead) : -1;
        if (length <= 0) {
            if (length < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            // The port is gone (a pseudo-terminal whose writer closed): its
            // stick stays as it was until the window closes.
            oprintf("%s: %s lost\n", reader.name, reader.port);
            break;
        }
        StickFrame frame;
        if (stick_frame_stream_feed(&stream, buffer, static_cast<size_t>(length), &frame) > 0)
            onFrame(reader.side, stick_frame_x(frame), stick_frame_y(frame));
        // The pause between passes, cut short when the window closes.
        struct pollfd wake = {mWake[0], POLLIN, 0};
        // Limits the loop to roughly 60 passes a second. At 19200 baud and ten bits a byte, about
        // 31 bytes arrive in the 16 ms, well below the 99 that one read takes. With no wake pipe
        // the poll has no descriptors and simply sleeps.
        poll(&wake, mWake[0] >= 0 ? 1 : 0, kPassPauseMs);
    }
    serial_close(fd);
}

// Called on the reader threads. While a calibration runs, frames go to the calibrator alone and
// the live positions keep their last values.
void JoypadTestWindow::onFrame(int side, int x, int y)
{
    if (side == StickCalibrator::kLeftStick)
        mLeftFrameSeen = true;
    if (mCalibrator.state() == StickCalibrator::kLive) {
        std::lock_guard<std::mutex> lock(mLiveLock);
        mLiveX[sideIndex(side)] = x;
        mLiveY[sideIndex(side)] = y;
        return;
    }
    std::lock_guard<std::mutex> lock(mCalibrationLock);
    mCalibrator.onFrame(side, x, y, nowMs());
}

void JoypadTestWindow::refresh()
{
    // A moving left stick keeps the frame rate up, as navigation does.
    if (mLeftFrameSeen.exchange(false))
        touchBoostFps(3000);
}

// Returns a copy taken under the lock, so the caller can draw with it while the stored values are
// replaced.
StickCalibration JoypadTestWindow::calibration(int side) const
{
    std::lock_guard<std::mutex> lock(mCalibrationLock);
    return mStored[sideIndex(side)];
}

// The button number is the index into the table; numbers outside it give 0, which handleCode and
// releaseCode ignore.
int JoypadTestWindow::codeOfButton(int button)
{
    static const int kCodes[] = {CODE_B, CODE_A, CODE_Y, CODE_X, CODE_L, CODE_R, CODE_SELECT, CODE_START, CODE_MENU};
    return button >= 0 && button < static_cast<int>(sizeof kCodes / sizeof kCodes[0]) ? kCodes[button] : 0;
}

int JoypadTestWindow::codeOfKey(SDL_Keycode key)
{
    // The hardware tests' keyboard table; its power and volume keys do
    // nothing here.
    int code = hwTestKeyboardCode(key);
    // The table's -1 for an unknown key becomes 0, the same "no code" value that codeOfButton
    // gives.
    return code < 0 ? 0 : code;
}

bool JoypadTestWindow::confirmIsB() const
{
    return GetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP) != 0;
}

// Takes at most one event a call. The result is -1 unless the release of the cancel key closes the
// window with CODE_BACK.
int JoypadTestWindow::eventHandling()
{
    SDL_Event event;
    if (SDL_PollEvent(&event) != 1)
        return -1;
    switch (event.type) {
    case SDL_JOYBUTTONDOWN:
        return handleCode(codeOfButton(event.jbutton.button));
    case SDL_KEYDOWN:
        return handleCode(codeOfKey(event.key.keysym.sym));
    case SDL_JOYBUTTONUP:
        return releaseCode(codeOfButton(event.jbutton.button));
    case SDL_KEYUP:
        return releaseCode(codeOfKey(event.key.keysym.sym));
    case SDL_USEREVENT:
        if (event.user.code == kChooseStickEvent)
            chooseStick(static_cast<int>(reinterpret_cast<intptr_t>(event.user.data1)));
        return -1;
    default:
        return -1;
    }
}

int JoypadTestWindow::releaseCode(int code)
{
    // Code 0 has to be refused first: an unmapped key would otherwise equal the idle
    // mLeaveOnRelease of 0 and close the window.
    if (code == 0 || code != mLeaveOnRelease)
        return -1;
    mLeaveOnRelease = 0;
    return CODE_BACK;
}

void JoypadTestWindow::chooseStick(int side)
{
    // The lock keeps the reader threads from feeding a frame into the calibrator while it is being
    // started.
    std::lock_guard<std::mutex> lock(mCalibrationLock);
    mCalibrator.start(side);
}

// Confirm opens the stick chooser in every state. Cancel depends on the state: live it prepares to
// leave, after a complete calibration it saves, and in between it abandons the calibration.
int JoypadTestWindow::handleCode(int code)
{
    bool swapped = confirmIsB();
    int confirm = swapped ? CODE_B : CODE_A;
    int cancel = swapped ? CODE_A : CODE_B;
    if (code == confirm) {
        openChooser();
        return -1;
    }
    if (code != cancel)
        return -1;
    int now = mCalibrator.state();
    if (now == StickCalibrator::kLive) {
        // Leaving waits for the release of this same key, so that the release is consumed here and
        // not left in the queue for the next reader of events.
        mLeaveOnRelease = code;
        return -1;
    }
    if (mCalibrator.complete()) {
        // save() takes mCalibrationLock itself, and the mutex is not recursive, so it must not be
        // held here.
        save();
        return -1;
    }
    // Cancelled half way: nothing is written, the calibration stays.
    oprintf("joypad calibration cancelled in state %d\n", now);
    std::lock_guard<std::mutex> lock(mCalibrationLock);
    mCalibrator.stop();
    return -1;
}

void JoypadTestWindow::openChooser()
{
    oprintf("popup joypad selection\n");
    // Each entry carries its side in its action, which posts it back to this window's event loop
    // instead of calling the window directly.
    TextMenu *menu = buildPopupMenu({{kStrLeftJoystick, new JoypadSelectAction(StickCalibrator::kLeftStick), true},
                                     {kStrRightJoystick, new JoypadSelectAction(StickCalibrator::kRightStick), true}},
                                    300, 120);
    menu->mListRect = {353, 300, 604, 120};
    clearPopupList();
    gPopupList.push_back(new PopUpWindow(kTitle, menu, "skin/bg-menu-03.png"));
}

void JoypadTestWindow::save()
{
    std::lock_guard<std::mutex> lock(mCalibrationLock);
    int side = mCalibrator.side();
    const char *path = side == StickCalibrator::kLeftStick ? STICK_CALIBRATION_LEFT_FILE : STICK_CALIBRATION_RIGHT_FILE;
    StickCalibration built = mCalibrator.result();
    // The stored copy follows the file: when the save fails, the live view goes on scaling with
    // the previous calibration. The calibrator is stopped either way, so the new result is not
    // kept for a second try.
    if (joypad_save_calibration(path, built) == 0)
        mStored[sideIndex(side)] = built;
    mCalibrator.stop();
}

// Each stick is written as an [x, y] array of raw values; during a calibration these are the
// positions from before it began.
void JoypadTestWindow::saveState(cJSON *obj)
{
    cJSON *state = cJSON_AddObjectToObject(obj, "joypad");
    cJSON_AddNumberToObject(state, "state", mCalibrator.state());
    std::lock_guard<std::mutex> lock(mLiveLock);
    const char *names[2] = {"left", "right"};
    for (int i = 0; i < 2; ++i) {
        const int values[2] = {mLiveX[i], mLiveY[i]};
        cJSON_AddItemToObject(state, names[i], cJSON_CreateIntArray(values, 2));
    }
}

int JoypadTestWindow::draw()
{
    draw_back_internal("", "", "");
    draw_nav_bar(getLangStr(kTitle));
    drawBottomBar();
    if (mCalibrator.state() == StickCalibrator::kLive)
        drawLiveView();
    else
        drawPhase();
    return 0;
}

void JoypadTestWindow::drawBottomBar()
{
    bool swapped = confirmIsB();
    const char *confirmTip = swapped ? "skin/tips-B.png" : "skin/tips-A.png";
    const char *cancelTip = swapped ? "skin/tips-A.png" : "skin/tips-B.png";
    int x = 30;
    // The confirm hint appears in the live view only; otherwise the cancel hint moves to the left
    // edge at x 30.
    if (mCalibrator.state() == StickCalibrator::kLive) {
        if (OrvaniSurface *icon = getIconFromCache(confirmTip))
            x += draw_stat_icon_item_left(icon, x, kBarY, nullptr, getLangStr(kTitle)) + 54;
    }
    if (OrvaniSurface *icon = getIconFromCache(cancelTip))
        draw_stat_icon_item_left(icon, x, kBarY, nullptr, getLangStr(kStrExit));
    draw_stat_time(kClockX, kBarY);
}

void JoypadTestWindow::drawLiveView()
{
    drawStick(StickCalibrator::kLeftStick, kLeftPadX);
    drawStick(StickCalibrator::kRightStick, kRightPadX);
}

void JoypadTestWindow::drawStick(int side, int padX)
{
    int index = sideIndex(side);
    int x, y;
    {
        // Both axes are copied under one lock, so they belong to the same frame, and the lock is
        // released before any drawing.
        std::lock_guard<std::mutex> lock(mLiveLock);
        x = mLiveX[index];
        y = mLiveY[index];
    }
    StickCalibration c = calibration(side);
    OrvaniSurface *pad = getIconFromCache("skin/joypad-pad.png");
    OrvaniSurface *spot = getIconFromCache("skin/joypad-spot.png");
    if (pad) {
        SDL_Rect at = {padX, kPadY, 0, 0};
        pad->render(nullptr, &at, true);
        if (spot) {
            // Half the difference in size keeps the spot within the pad: a pad 200 wide and a spot
            // 60 wide give a travel of 70, so at full deflection the spot's edge just meets the
            // pad's edge.
            int travelX = pad->getWidth() / 2 - spot->getWidth() / 2;
            int travelY = pad->getHeight() / 2 - spot->getHeight() / 2;
            int cx = padX + pad->getWidth() / 2 + spotOffset(x, c.x_min, c.x_zero, c.x_max, travelX);
            int cy = kPadY + pad->getHeight() / 2 + spotOffset(y, c.y_min, c.y_zero, c.y_max, travelY);
            SDL_Rect spotAt = {cx - spot->getWidth() / 2, cy - spot->getHeight() / 2, 0, 0};
            spot->render(nullptr, &spotAt, true);
        }
    }
    char text[32];
    snprintf(text, sizeof text, "X: %d", x);
    DrawString(gListFontTxt, {padX, 567, 106, 60}, text, gListColorTxt, ALIGN_LEFT_MIDDLE);
    snprintf(text, sizeof text, "Y: %d", y);
    DrawString(gListFontTxt, {side == StickCalibrator::kLeftStick ? 315 : 995, 567, 106, 60}, text, gListColorTxt,
               ALIGN_LEFT_MIDDLE);
}

void JoypadTestWindow::drawPhase()
{
    int now = mCalibrator.state();
    bool left = mCalibrator.side() == StickCalibrator::kLeftStick;
    if (mCalibrator.complete()) {
        DrawString(gListFontHuge, {0, 150, 1280, 60}, getLangStr(kStrAdjustComplete), gListColorSubtxt, ALIGN_CENTER);
        // Names the cancel key, the one on which handleCode saves: A when confirm is on B,
        // otherwise B.
        const char *parts[3] = {getLangStr(kStrPleasePress), getLangStr(confirmIsB() ? kStrAKey : kStrBKey),
                                getLangStr(kStrToExit)};
        const SDL_Color colours[3] = {gListColorTxt, gHighlightColor, gListColorTxt};
        // The total starts at 4 for the two gaps of 2 pixels between the three parts.
        int widths[3], total = 4;
        bool measured = true;
        for (int i = 0; i < 3; ++i) {
            widths[i] = DrawString(gListFontTxt, {0, 330, 0, 60}, parts[i], colours[i], ALIGN_LEFT_MIDDLE, false, true);
            measured = measured && widths[i] > 0;
            total += widths[i];
        }
        // Without a width for every part they cannot be placed side by side, so the sentence is
        // drawn as one centred line, losing the highlight on the key.
        if (!measured) {
            std::string line = std::string(parts[0]) + parts[1] + parts[2];
            DrawString(gListFontTxt, {0, 330, 1280, 60}, line.c_str(), gListColorTxt, ALIGN_CENTER);
            return;
        }
        // Widths of 100, 50 and 150 make a total of 304, so the parts start at 458, 560 and 612;
        // the line sits 30 pixels left of the exact centre.
        int x = (1280 - total) / 2 - 30;
        for (int i = 0; i < 3; ++i) {
            DrawString(gListFontTxt, {x, 330, widths[i], 60}, parts[i], colours[i], ALIGN_LEFT_MIDDLE);
            x += widths[i] + 2;
        }
        return;
    }
    DrawString(gListFontHuge, {0, 150, 1280, 60}, getLangStr(left ? kStrLeftJoystick : kStrRightJoystick),
               gListColorSubtxt, ALIGN_CENTER);
    // Only the two rest states ask for the stick to be released; any other unfinished state asks
    // for it to be rotated.
    bool resting = now == StickCalibrator::kLeftRest || now == StickCalibrator::kRightRest;
    SDL_Rect body = {0, 330, 1280, 120};
    SDL_Color colour = gListColorTxt;
    DrawStringLines(gListFontTxt, body, getLangStr(resting ? kStrRelease : kStrRotate), colour, ALIGN_CENTER);
}

int JoypadSelectAction::dowork(void *)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_USEREVENT;
    event.user.code = JoypadTestWindow::kChooseStickEvent;
    // The side travels as a number inside the pointer, so there is nothing to free; eventHandling
    // converts it back the same way.
    event.user.data1 = reinterpret_cast<void *>(static_cast<intptr_t>(mSide));
    // SDL copies the event into its queue, so the local may go out of scope. If the push fails, no
    // calibration starts, yet CODE_BACK is still returned.
    if (SDL_PushEvent(&event) != 1)
        oprintf("Failed to push SDL event\n");
    return CODE_BACK;
}

OrvanisWindow *makeJoypadTestWindow(const WindowRequest &)
{
    return new JoypadTestWindow();
}
