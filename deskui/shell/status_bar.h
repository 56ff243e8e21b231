#pragma once
// The frame of every full-screen window: the background, the top bar (title
// or logo, battery, volume, second audio device, Wi-Fi or hotspot,
// Bluetooth) and the bottom bar (button hints following the confirm swap,
// the clock, a list's position), redrawn each frame from live state; and
// the modal scan animation.
#include "common/busy_flag.h"
#include "deskui/shell/orvani_surface.h"

#include <SDL2/SDL.h>
#include <atomic>
#include <functional>
#include <string>

void draw_back(const char *title, int style, std::string background, std::string color, std::string effect);
void draw_nav_bar(const char *title);
// The battery group at the right end of the top bar; the width it took.
int draw_battery_icon();
// iconName at its own size centred in the 33 x 32 slot at slot's position
// (or, with itemBg, drawn first, centred in that background).
void draw_bar_icon(OrvaniSurface *itemBg, const SDL_Rect &slot, const char *iconName);
void draw_stat_bar_style1(int style);
// One button hint; icon width + 10 + text width.
int draw_stat_icon_item_left(OrvaniSurface *icon, int x, int y, const char *iconName, const char *text);
// The clock; its width.
int draw_stat_time(int x, int y);
void drawListNumAtStatBar(int position, int total);
// What a long job on its own thread publishes for the progress screen: busy
// until the job's last act clears it, and the items done of those expected
// (0 while unknown).
struct BusyCounters {
    const BusyFlag *busy;
    const std::atomic<int> *done;
    const std::atomic<int> *total;
};
// Returns when the job's busy flag clears. With onBack the back button is
// taken meanwhile and onBack called on its first press (the job is then
// expected to end soon); other keys are dropped, the threads' events are
// kept for the frame loop.
void drawprogress(const char *text, SDL_Rect dotRect, SDL_Rect countRect, bool showCount,
                  const BusyCounters &job, const std::function<void()> &onBack = nullptr);

// The pieces the bars decide, apart from drawing them.
const char *batteryIconFor(int capacity);
// A signal level in dBm.
const char *wifiIconFor(int level);
struct BatteryLayout {
    int chargingX = -1; // no charging icon
    int batteryX = 0;
    int textX = 0;
    int textW = 0;
    int width = 0; // what draw_battery_icon returns
};
BatteryLayout batteryLayoutFor(int capacity, bool charging);
// "%02d:%02d"; ampm gets "AM" or "PM" on the 12-hour clock, "" on the 24.
std::string clockText(int hour, int minute, bool hours24, const char **ampm);
// Process presence for the bars, looked up at most once a second per name.
bool processRunsCached(const char *name);
void forgetProcessPresence();
