#pragma once
// The picture behind every window. When the focused item asks for another
// one, the new picture fades in over what the screen showed (500 ms, at the
// fast frame rate), and the item's LED colour or effect starts with it.
#include "deskui/shell/orvani_surface.h"

#include <cstdint>
#include <string>

struct BackgroundData {
    // What the screen showed when the last fade ended or was cut short; made
    // by the first draw at the size of its picture.
    OrvaniSurface *composite = nullptr;
    // The picture shown or fading in; "" for the theme's background.
    std::string name;
    // Opacity of the picture fading in; 255 when no fade runs.
    uint8_t alpha = 255;

    BackgroundData() = default;
    ~BackgroundData();
    BackgroundData(const BackgroundData &) = delete;
    BackgroundData &operator=(const BackgroundData &) = delete;
};

extern BackgroundData gBackground;
// The record's name after a theme switch, so the next draw fades to the new
// theme's picture even when the wanted name stays the same.
extern const char *const kBackgroundChanged;
constexpr uint64_t kBackgroundFadeMs = 500;
// The fade's clock; tests replace it.
extern uint64_t (*gBackgroundClock)();

// Draws the background for a window whose focused item wants picture name
// ("" the theme default), LED colour color and LED effect effect (a program).
void draw_back_internal(std::string name, std::string color, std::string effect);
// The composite, or the theme background before the first draw; the bars
// copy their slots from it.
OrvaniSurface *backgroundUnderlay();
// Frees the composite; before the renderer goes away.
void resetBackground();
