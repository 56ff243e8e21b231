// Frames into pad events without the daemon around them: scaling, dead zone,
// hysteresis, buttons, hat, triggers, turbo and rotation.
#include "sandbox_support.h"
#include "stick_mapping.h"

#include <climits>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <tuple>
#include <vector>

namespace {

using Event = std::tuple<int, int, int>;

// The event callback passed to stickmap_process. The context must point to a vector of Event,
// since the cast has nothing to check it with; send() passes its own local one.
void collect(void *context, int type, int code, int value)
{
    static_cast<std::vector<Event> *>(context)->emplace_back(type, code, value);
}

// Builds one eight-byte frame with each axis sent high byte first, so x = 2900 goes out as 0x0B,
// 0x54. The default of 2150 is the rest position, which lets button tests leave the axes alone.
StickFrame frame(uint8_t buttons, int x = 2150, int y = 2150)
{
    return StickFrame{{0xFF, 0, buttons, uint8_t(x >> 8), uint8_t(x), uint8_t(y >> 8), uint8_t(y), 0xFE}};
}

// One stick half with its state kept between frames. Held keys, the last axis values sent and the
// turbo phase all carry over from one send() to the next, so a test that needs a fresh start must
// make a new Half.
struct Half {
    explicit Half(StickHalfSide side, StickCalibration c = kStickCalibrationDefault) { stickmap_init(&state, side, c); }
    std::vector<Event> send(const StickFrame &f, uint8_t turbo = 0, bool rotated = false)
    {
        // A new vector for each frame, so an empty result means that this very frame sent nothing.
        std::vector<Event> events;
        stickmap_process(&state, f, turbo, rotated, collect, &events);
        return events;
    }
    StickHalfState state;
};

TEST(StickScale, RangeAndEnds)
{
    struct Case {
        int raw, expected;
    };
    // Each side of the centre has its own span: 2525 is 375 of 750 above it and gives 16380, while
    // 1600 is 550 of 1100 below it and gives -16380. Values past an end are clamped, and fractions
    // are cut: 2151 gives 43.68, hence 43.
    for (Case c : {Case{2150, 0}, Case{2900, 32760}, Case{3500, 32760}, Case{2525, 16380}, Case{1050, -32760},
                   Case{0, -32760}, Case{1600, -16380}, Case{2151, 43}}) {
        EXPECT_EQ(stickmap_scale(c.raw, 1050, 2150, 2900), c.expected) << c.raw;
    }
    // An empty side of the range scales to rest, not a division by zero.
    EXPECT_EQ(stickmap_scale(3000, 1050, 2900, 2900), 0);
    EXPECT_EQ(stickmap_scale(1000, 2150, 2150, 2900), 0);
    // Spans beyond 32 bits.
    EXPECT_EQ(stickmap_scale(INT_MAX, INT_MIN, 0, INT_MAX), 32760);
    EXPECT_EQ(stickmap_scale(INT_MIN, INT_MIN, 0, INT_MAX), -32760);
    // Half of the span comes to just under 16380 and is cut to 16379.
    EXPECT_EQ(stickmap_scale(INT_MAX / 2, INT_MIN, 0, INT_MAX), 16379);
}

TEST(StickMapping, UnusableCalibrationGivesTheDefaults)
{
    // With 2500, 2900 and 2150 on one axis the rest value lies outside the range. The full-scale
    // event below shows that 2900 was scaled with the default range instead.
    Half half(kRightHalf, StickCalibration{2500, 2900, 1050, 2900, 2150, 2150});
    EXPECT_EQ(half.send(frame(0, 2900)), (std::vector<Event>{{EV_ABS, ABS_RX, -32760}}));
}

TEST(StickMapping, DeadZoneIsARadius)
{
    // 2900/2900 scaled 0 on its own axis would pass; a diagonal just inside
    // the circle's radius does not.
    Half half(kLeftHalf);
    EXPECT_TRUE(half.send(frame(0, 2215, 2215)).empty());  // 2839 on each axis: 4015 from the centre
    // Two raw units further, 67 * 32760 / 750 is cut to 2926 on each axis, about 4138 from the
    // centre, and both axes are sent in the same frame with their sign turned.
    EXPECT_EQ(half.send(frame(0, 2217, 2217)),
              (std::vector<Event>{{EV_ABS, ABS_X, -2926}, {EV_ABS, ABS_Y, -2926}}));
}

TEST(StickMapping, RightButtonsPlainAndRotated)
{
    struct Case {
        uint8_t bit;
        int plain, rotated;
    };
    // Rotation moves just the four face buttons round by one place; BTN_TR, BTN_SELECT and
    // BTN_START keep their codes.
    const Case cases[] = {{0x01, BTN_TR, BTN_TR},         {0x40, BTN_SELECT, BTN_SELECT},
                          {0x80, BTN_START, BTN_START},   {0x10, BTN_EAST, BTN_WEST},
                          {0x20, BTN_SOUTH, BTN_EAST},    {0x04, BTN_WEST, BTN_NORTH},
                          {0x08, BTN_NORTH, BTN_SOUTH}};
    for (bool rotated : {false, true}) {
        Half half(kRightHalf);
        for (const Case &c : cases) {
            int code = rotated ? c.rotated : c.plain;
            EXPECT_EQ(half.send(frame(c.bit), 0, rotated), (std::vector<Event>{{EV_KEY, code, 1}}));
            EXPECT_EQ(half.send(frame(0), 0, rotated), (std::vector<Event>{{EV_KEY, code, 0}}));
        }
        // Bit 0x02 is reported as an axis that jumps between 0 and 255, not as a key.
        EXPECT_EQ(half.send(frame(0x02)), (std::vector<Event>{{EV_ABS, ABS_RZ, 255}}));
        EXPECT_EQ(half.send(frame(0)), (std::vector<Event>{{EV_ABS, ABS_RZ, 0}}));
    }
}

// A release must name the code that was pressed, or that key would stay down for the reader. In
// the first case B+Y go down rotated as EAST and SOUTH; after the rotation ends they are released
// as EAST and SOUTH, not as the plain SOUTH and NORTH.
TEST(StickMapping, ReleaseGoesToTheKeyPressedWhateverTheLayoutBecame)
{
    const uint8_t a = 0x10, b = 0x20, y = 0x08;
    struct Step {
        uint8_t buttons;
        bool rotated;
        std::vector<Event> expected;
    };
    struct Case {
        const char *what;
        uint8_t turbo;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"rotation removed while B+Y held",
         0,
         {{b | y, true, {{EV_KEY, BTN_EAST, 1}, {EV_KEY, BTN_SOUTH, 1}}},
          {b | y, false, {}},
          {0, false, {{EV_KEY, BTN_EAST, 0}, {EV_KEY, BTN_SOUTH, 0}}},
          {b, false, {{EV_KEY, BTN_SOUTH, 1}}}}},
        {"rotation set while B+Y held, one let go at a time",
         0,
         {{b | y, false, {{EV_KEY, BTN_SOUTH, 1}, {EV_KEY, BTN_NORTH, 1}}},
          {y, true, {{EV_KEY, BTN_SOUTH, 0}}},
          {0, true, {{EV_KEY, BTN_NORTH, 0}}},
          {y, true, {{EV_KEY, BTN_SOUTH, 1}}}}},
        {"turbo A across a rotation change",
         a,
         {{a, true, {{EV_KEY, BTN_WEST, 1}}},
          {a, false, {{EV_KEY, BTN_WEST, 0}}},
          {a, false, {{EV_KEY, BTN_EAST, 1}}},
          {a, true, {{EV_KEY, BTN_EAST, 0}}}}},
    };
    for (const Case &c : cases) {
        // A new half for each case, as the cases end with keys still held or a turbo phase half
        // way.
        Half half(kRightHalf);
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(half.send(frame(c.steps[i].buttons), c.turbo, c.steps[i].rotated), c.steps[i].expected)
                << c.what << ", step " << i;
    }
}

TEST(StickMapping, HatFromTheFinalBits)
{
    // These bits are the left half's: 0x20 is down here but a face button on the right half.
    const uint8_t up = 0x04, down = 0x20, left = 0x08, right = 0x10;
    struct Step {
        uint8_t buttons;
        std::vector<Event> expected;
    };
    // The steps build on each other, and an axis is sent just when its value changes: from
    // up+down+left to right alone the vertical stays 0, so the horizontal event comes alone.
    const std::vector<Step> steps = {
        {down, {{EV_ABS, ABS_HAT0Y, 1}}},
        {up, {{EV_ABS, ABS_HAT0Y, -1}}},                 // down let go and up pressed in one frame
        {up | down, {{EV_ABS, ABS_HAT0Y, 0}}},           // both cancel out
        {up | down | left, {{EV_ABS, ABS_HAT0X, -1}}},
        {right, {{EV_ABS, ABS_HAT0X, 1}}},
        {0x81, {{EV_KEY, BTN_TL, 1}, {EV_KEY, BTN_MODE, 1}, {EV_ABS, ABS_HAT0X, 0}}},
        {0x42, {{EV_KEY, BTN_TL, 0}, {EV_KEY, BTN_MODE, 0}, {EV_ABS, ABS_Z, 255}}},
    };
    Half half(kLeftHalf);
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(half.send(frame(steps[i].buttons)), steps[i].expected) << "step " << i;
}

TEST(StickMapping, TurboAlternatesOnlyMaskedButtons)
{
    Half half(kRightHalf);
    const uint8_t a = 0x10, b = 0x20;
    std::vector<Event> all;
    // Four frames with both buttons held: A, in the turbo mask, goes down, up, down, up, while B
    // is pressed once and stays down.
    for (int i = 0; i < 4; ++i)
        for (const Event &e : half.send(frame(a | b), a))
            all.push_back(e);
    EXPECT_EQ(all, (std::vector<Event>{{EV_KEY, BTN_EAST, 1}, {EV_KEY, BTN_SOUTH, 1}, {EV_KEY, BTN_EAST, 0},
                                       {EV_KEY, BTN_EAST, 1}, {EV_KEY, BTN_EAST, 0}}));
}

TEST(StickMapping, HysteresisAgainstTheLastValueSent)
{
    Half half(kRightHalf);
    struct Step {
        int x;
        std::vector<Event> expected;
    };
    // A change is measured from the last value sent, not the last one seen. After -16380, 2527
    // gives -16467, 87 away, and is held back; 2528 gives -16511, 131 away, and goes out although
    // it is just 44 from the frame before.
    const std::vector<Step> steps = {
        {2150, {}}, {2900, {{EV_ABS, ABS_RX, -32760}}}, {2899, {}}, {2896, {{EV_ABS, ABS_RX, -32585}}},
        {2525, {{EV_ABS, ABS_RX, -16380}}}, {2527, {}}, {2528, {{EV_ABS, ABS_RX, -16511}}},
    };
    for (const Step &s : steps)
        EXPECT_EQ(half.send(frame(0, s.x)), s.expected) << s.x;
}

} // namespace
