/*
 * Turns raw stick positions into a centre and a range, one stick at a time. start chooses the
 * stick, and onFrame passes its frames to the handler of the current phase, which moves the state
 * on when it has enough. The phases share the sample lists, the phase start time and mBuilt. Their
 * order matters, because the rest phase filters its samples with the centre and range that the
 * rotation phase stored.
 */
#include "deskui/settings/stick_calibrator.h"

#include "common/logger.h"

#include <algorithm>
#include <cmath>

namespace {
// An empty list gives 0 and avoids a division by zero. The sum is a long long so that many samples
// cannot overflow it, and the division drops the fraction: 5 and 8 give 6.
int meanOf(const std::vector<int> &values)
{
    if (values.empty())
        return 0;
    long long sum = 0;
    for (int v : values)
        sum += v;
    return static_cast<int>(sum / static_cast<long long>(values.size()));
}
} // namespace

int StickCalibrator::side() const
{
    // The range checks need each stick's four states to stay consecutive in the enum.
    int s = state();
    if (s >= kLeftRange && s <= kLeftDone)
        return kLeftStick;
    if (s >= kRightRange && s <= kRightDone)
        return kRightStick;
    return 0;
}

void StickCalibrator::clearSamples()
{
    mX.clear();
    mY.clear();
}

void StickCalibrator::append(int x, int y)
{
    mX.push_back(x);
    mY.push_back(y);
}

void StickCalibrator::start(int which)
{
    clearSamples();
    // Zero means the phase clock has not started; the first frame of a timed phase sets it.
    mPhaseStartMs = 0;
    if (which == kLeftStick)
        mState = kLeftRange;
    else if (which == kRightStick)
        mState = kRightRange;
}

void StickCalibrator::stop()
{
    clearSamples();
    mPhaseStartMs = 0;
    mState = kLive;
}

void StickCalibrator::onFrame(int which, int x, int y, long nowMs)
{
    // In the live view side() is 0, so frames of both sticks stop here. A complete state passes
    // this check and ends in the default case.
    if (which != side())
        return;
    bool left = which == kLeftStick;
    switch (state()) {
    case kLeftRange:
    case kRightRange:
        rangeFrame(x, y, nowMs, left);
        break;
    case kLeftRotation:
        rotationFrame(x, y, nowMs, kLeftRotationMs, true, kLeftRest);
        break;
    case kRightRotation:
        rotationFrame(x, y, nowMs, kRightRotationMs, false, kRightRest);
        break;
    case kLeftRest:
        restFrame(x, y, nowMs, kLeftDone);
        break;
    case kRightRest:
        restFrame(x, y, nowMs, kRightDone);
        break;
    default:
        break;
    }
}

// Waits until the last 30 samples span more than 200 raw units on both axes:
// the person has started to move the stick over its range.
void StickCalibrator::rangeFrame(int x, int y, long nowMs, bool logged)
{
    if (mX.size() < kRangeSamples) {
        if (logged)
            oprintf("waitdata ms=%ld, x=%d, y=%d\n", nowMs, x, y);
        append(x, y);
        return;
    }
    auto [xLow, xHigh] = std::minmax_element(mX.begin(), mX.end());
    auto [yLow, yHigh] = std::minmax_element(mY.begin(), mY.end());
    oprintf("xmin=%d, xmax=%d, ymin=%d, ymax=%d\n", *xLow, *xHigh, *yLow, *yHigh);
    // Both axes must exceed the span: x from 1900 to 2150 passes with 250, but y from 2000 to 2200
    // is exactly 200, so the wait goes on. The oldest pair then makes room for the new one,
    // keeping the window at 30.
    if (*xHigh - *xLow <= kRangeSpan || *yHigh - *yLow <= kRangeSpan) {
        mX.erase(mX.begin());
        mY.erase(mY.begin());
        append(x, y);
        return;
    }
    clearSamples();
    // Adding one leads to the same stick's rotation phase, 1 to 2 or 5 to 6.
    mState = state() + 1;
}

void StickCalibrator::rotationFrame(int x, int y, long nowMs, long phaseMs, bool logged, int next)
{
    if (mPhaseStartMs == 0)
        mPhaseStartMs = nowMs;
    // The phase ends at 200 samples or when its time is up, whichever comes first. The frame that
    // ends it is not stored.
    if (mX.size() < kRotationSamples && nowMs - mPhaseStartMs < phaseMs) {
        if (logged)
            oprintf("step1 ms=%ld, x=%d, y=%d, sz=%d\n", nowMs, x, y, static_cast<int>(mX.size()));
        append(x, y);
        return;
    }
    // Must come before clearSamples, since it works on the collected samples.
    calcCenter();
    oprintf("mXZero=%d, mYZero=%d\n", mBuilt.x_zero, mBuilt.y_zero);
    clearSamples();
    mPhaseStartMs = 0;
    mState = next;
}

void StickCalibrator::restFrame(int x, int y, long nowMs, int next)
{
    if (mPhaseStartMs == 0)
        mPhaseStartMs = nowMs;
    if (nowMs - mPhaseStartMs >= kRestMs) {
        finishRest(next);
        return;
    }
    // Filtering removes samples in place. If 40 of 100 remain, collecting goes on from 40 and the
    // next check comes when the list is back at 100.
    if (mX.size() >= kRestCheckSamples) {
        filterByRadius(mBuilt.x_zero, mBuilt.y_zero, mBuilt.x_min, mBuilt.x_max, mBuilt.y_min, mBuilt.y_max, false);
        oprintf("checkStep2Data xlist %ld, ylist %ld\n", static_cast<long>(mX.size()), static_cast<long>(mY.size()));
        if (mX.size() > kRestKeptSamples) {
            finishRest(next);
            return;
        }
    }
    append(x, y);
}

void StickCalibrator::finishRest(int next)
{
    if (mX.size() > kRestKeptSamples) {
        // Keeps the newest 50: of 80 samples the oldest 30 go.
        mX.erase(mX.begin(), mX.end() - kRestKeptSamples);
        mY.erase(mY.begin(), mY.end() - kRestKeptSamples);
    }
    mBuilt.x_zero = meanOf(mX);
    mBuilt.y_zero = meanOf(mY);
    mPhaseStartMs = 0;
    mState = next;
}

void StickCalibrator::calcCenter()
{
    // The first mean only serves as the centre for the filter; the stored one is taken again from
    // what the filter leaves.
    int centreX = meanOf(mX);
    int centreY = meanOf(mY);
    if (!mX.empty()) {
        auto [xLow, xHigh] = std::minmax_element(mX.begin(), mX.end());
        auto [yLow, yHigh] = std::minmax_element(mY.begin(), mY.end());
        mBuilt.x_min = *xLow;
        mBuilt.x_max = *xHigh;
        mBuilt.y_min = *yLow;
        mBuilt.y_max = *yHigh;
    }
    oprintf("xmin=%d, xmax=%d, ymin=%d, ymax=%d\n", mBuilt.x_min, mBuilt.x_max, mBuilt.y_min, mBuilt.y_max);
    // The limits come from all samples, so they must be taken before this call shrinks the lists.
    filterByRadius(centreX, centreY, mBuilt.x_min, mBuilt.x_max, mBuilt.y_min, mBuilt.y_max, true);
    mBuilt.x_zero = meanOf(mX);
    mBuilt.y_zero = meanOf(mY);
}

void StickCalibrator::filterByRadius(int centreX, int centreY, int xMin, int xMax, int yMin, int yMax,
                                     bool keepOutside)
{
    // For x from 1000 to 3000 the limit is 500, for y from 1200 to 2800 it is 400. The distance is
    // tested against both, so outside means more than 500 and inside less than 400; a pair at 450
    // is dropped in either mode.
    double rX = (static_cast<double>(xMax) - xMin) * 0.25;
    double rY = (static_cast<double>(yMax) - yMin) * 0.25;
    size_t before = mX.size();
    size_t kept = 0;
    for (size_t i = 0; i < mX.size(); ++i) {
        double dx = static_cast<double>(mX[i]) - centreX;
        double dy = static_cast<double>(mY[i]) - centreY;
        double d = std::sqrt(dx * dx + dy * dy);
        bool keep = keepOutside ? (d > rX && d > rY) : (d < rX && d < rY);
        if (keep) {
            // kept never runs ahead of i, so no unread sample is overwritten, and x and y stay
            // paired.
            mX[kept] = mX[i];
            mY[kept] = mY[i];
            ++kept;
        }
    }
    mX.resize(kept);
    mY.resize(kept);
    oprintf("filterByRadius (%d %d) -> (%d %d)\n", static_cast<int>(before), static_cast<int>(before),
            static_cast<int>(kept), static_cast<int>(kept));
}
