#pragma once
// The phases of one stick's calibration, fed with that stick's frames: the
// stick is first moved until its range shows, then turned a few times (its
// range from the samples, its rest position first guessed from the rim),
// then left alone (its rest position from the samples near the centre).
// No SDL and no threads: the calibration window feeds it under its lock.
#include "common/stick_calibration.h"

#include <atomic>
#include <vector>

class StickCalibrator {
public:
    enum Side { kLeftStick = 1, kRightStick = 2 };
    // 0 live view; per stick (left / right): 1 / 5 waiting for the range,
    // 2 / 6 rotation samples, 3 / 7 rest samples, 4 / 8 complete.
    enum State { kLive = 0, kLeftRange = 1, kLeftRotation, kLeftRest, kLeftDone,
                 kRightRange = 5, kRightRotation, kRightRest, kRightDone };

    int state() const { return mState.load(); }
    // The stick in calibration (kLeftStick or kRightStick), 0 in the live view.
    int side() const;
    bool complete() const { return state() == kLeftDone || state() == kRightDone; }
    // Starts (or starts again) one stick's calibration at the range phase.
    void start(int side);
    // Back to the live view; what was being built is dropped.
    void stop();
    // One frame of a stick at the given time; frames of the other stick, or
    // in the live view or a complete state, change nothing.
    void onFrame(int side, int x, int y, long nowMs);
    // The calibration built (complete once complete() holds).
    const StickCalibration &result() const { return mBuilt; }
    size_t samples() const { return mX.size(); }

    // The sample pairs within (keepOutside false) or beyond (true) a quarter
    // of each axis's span from the centre; exposed for the tests.
    void filterByRadius(int centreX, int centreY, int xMin, int xMax, int yMin, int yMax, bool keepOutside);
    // End of the rotation phase: the range, then the rest position as the
    // mean of the rim samples.
    void calcCenter();

    static constexpr size_t kRangeSamples = 30;
    static constexpr int kRangeSpan = 200;
    static constexpr size_t kRotationSamples = 200;
    static constexpr long kLeftRotationMs = 8000;
    static constexpr long kRightRotationMs = 6000;
    static constexpr long kRestMs = 8000;
    static constexpr size_t kRestCheckSamples = 100;
    static constexpr size_t kRestKeptSamples = 50;

private:
    std::atomic<int> mState{kLive};
    StickCalibration mBuilt = kStickCalibrationDefault;
    std::vector<int> mX;
    std::vector<int> mY;
    long mPhaseStartMs = 0;

    void clearSamples();
    void append(int x, int y);
    void rangeFrame(int x, int y, long nowMs, bool logged);
    void rotationFrame(int x, int y, long nowMs, long phaseMs, bool logged, int next);
    void restFrame(int x, int y, long nowMs, int next);
    void finishRest(int next);
};
