/*
 * Computes a whole fade ahead as a list of steps that ends exactly on the final state. Hiding, or
 * a show too short for two steps, jumps straight to that state.
 */
#include "fade_steps.h"

namespace {
constexpr int kPanelWidth = 720;
constexpr int kPanelHeight = 1280;

int stepCount(int milliseconds)
{
    int n = milliseconds > 0 ? milliseconds / kFadeStepMs : 0;
    // One entry stays free for the closing step, so the list never exceeds kMaxFadeSteps.
    return n > kMaxFadeSteps - 1 ? kMaxFadeSteps - 1 : n;
}

void single(LayerStepList *list, int alpha)
{
    list->steps[0] = LayerWinStep{0, 0, kPanelWidth, kPanelHeight, alpha};
    list->count = 1;
}
} // namespace

void fade_build_menu_steps(bool show, int milliseconds, LayerStepList *list)
{
    int n = stepCount(milliseconds);
    if (!show || n <= 1) {
        single(list, show ? 255 : 0);
        return;
    }
    for (int i = 0; i < n; ++i)
        list->steps[i] = LayerWinStep{0, 0, kPanelWidth, kPanelHeight, 255 * i / n};
    list->steps[n] = LayerWinStep{0, 0, kPanelWidth, kPanelHeight, 255};
    list->count = n + 1;
}

void fade_build_msg_steps(bool show, int milliseconds, LayerStepList *list)
{
    int n = stepCount(milliseconds);
    if (!show || n <= 1) {
        single(list, show ? 255 : 0);
        return;
    }
    // At 160 ms n is 10: step 5 is 488 x 768 with alpha 127, and step 10 is the full panel.
    for (int i = 0; i < n; ++i)
        list->steps[i] = LayerWinStep{0, 0, 256 + 464 * i / n, 256 + 1024 * i / n, 255 * i / n};
    list->steps[n] = LayerWinStep{0, 0, kPanelWidth, kPanelHeight, 255};
    list->count = n + 1;
}
