#pragma once
// The fade of an overlay layer: a list of screen windows and alpha values
// that a fade thread applies one every 16 ms.

struct LayerWinStep {
    int x, y, width, height;
    int alpha; // 0..255
};

constexpr int kMaxFadeSteps = 256;
constexpr int kFadeStepMs = 16;

struct LayerStepList {
    LayerWinStep steps[kMaxFadeSteps];
    int count;
};

// The quick menu fades its alpha in over the whole panel; hiding is one step.
void fade_build_menu_steps(bool show, int milliseconds, LayerStepList *list);
// The toast layer also grows its window from 256 x 256 while it fades in.
void fade_build_msg_steps(bool show, int milliseconds, LayerStepList *list);
