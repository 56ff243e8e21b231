#pragma once
// The stick calibration window (type 41, "Adjust Joystick"): both sticks
// live, and on request one stick's calibration, its file written and the
// stick daemon's restart flag left. It reads the two controller halves
// itself, one thread each, and takes its keys straight from SDL.
#include "common/stick_calibration.h"
#include "deskui/settings/stick_calibrator.h"
#include "deskui/shell/action.h"
#include "deskui/shell/window.h"
#include "deskui/shell/window_registry.h"

#include <SDL2/SDL.h>
#include <atomic>
#include <mutex>
#include <thread>

class JoypadTestWindow : public OrvanisWindow {
public:
    static constexpr int kTitle = 152;
    // The user event a stick chooser row posts, with the side as data1.
    static constexpr int kChooseStickEvent = 46;

    JoypadTestWindow();
    ~JoypadTestWindow() override;

    int eventHandling() override;
    int draw() override;
    void quit() override;
    void init() override;
    // The phase and the live values, for a dump of the stack; nothing of it
    // is restored (a restored window starts in the live view).
    void saveState(cJSON *obj) override;
    void restoreState(cJSON *) override {}
    void refresh() override;

    // A command code (1 A, 2 B, ...) from the window's key tables; 0 for none.
    static int codeOfButton(int button);
    static int codeOfKey(SDL_Keycode key);
    // What the window does with a command code or a chosen stick.
    int handleCode(int code);
    // A released command code: closes the window after its cancel.
    int releaseCode(int code);
    void chooseStick(int side);

    int state() const { return mCalibrator.state(); }
    StickCalibration calibration(int side) const;

private:
    struct Reader {
        const char *port;
        const char *name;  // "left_thread", "right_thread"
        int side;
        std::mutex runLock;
        bool run = false;
        std::thread thread;
    };

    Reader mReaders[2];
    int mWake[2] = {-1, -1};  // written once on closing, so no reader waits out its 10 s
    std::mutex mLiveLock;     // the live values of both sticks
    int mLiveX[2] = {0, 0};
    int mLiveY[2] = {0, 0};
    std::atomic<bool> mLeftFrameSeen{false};

    mutable std::mutex mCalibrationLock;  // the calibration being built and the stored ones
    StickCalibrator mCalibrator;
    StickCalibration mStored[2] = {kStickCalibrationDefault, kStickCalibrationDefault};
    bool mStarted = false;
    // The cancel that leaves the live view closes the window on its
    // release: the menu's pages act on releases, and the page below must
    // not see this one.
    int mLeaveOnRelease = 0;

    void readFrames(Reader &reader);
    void onFrame(int side, int x, int y);
    void stopReaders();
    bool confirmIsB() const;
    void openChooser();
    void save();
    void drawLiveView();
    void drawStick(int side, int padX);
    void drawPhase();
    void drawBottomBar();
};

// The row of the stick chooser: posts the chosen side to the window under it.
class JoypadSelectAction : public Action {
public:
    explicit JoypadSelectAction(int side) : mSide(side) {}
    int dowork(void *arg) override;

private:
    int mSide;
};

OrvanisWindow *makeJoypadTestWindow(const WindowRequest &request);
