/*
 * Draws the frame around a full-screen window from scratch on each call, reading battery, volume,
 * network and clock state as it goes. Top-bar icons are laid from the right edge leftwards: the
 * battery group reports the width it took and each further icon takes the next slot beyond it, so
 * an absent icon leaves no gap. The bottom bar runs left to right, each hint's width placing the
 * next. Process lookups pass through a short-lived cache because they are repeated every frame.
 * The progress loop is separate and modal: it redraws and drains input itself until another thread
 * clears the busy flag.
 */
#include "deskui/shell/event_pump.h"
#include "deskui/shell/status_bar.h"

#include "common/device_control.h"
#include "common/logger.h"
#include "common/process_lookup.h"
#include "common/settings_store.h"
#include "deskui/shell/background.h"
#include "deskui/shell/device_utils.h"
#include "deskui/shell/image_loader.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/list_menu.h"
#include "deskui/shell/monotonic.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/status_sources.h"
#include "deskui/shell/test_hook.h"
#include "deskui/shell/text.h"
#include "deskui/shell/theme.h"

#include <SDL2/SDL_mixer.h>
#include <cstdio>
#include <ctime>
#include <map>
#include <strings.h>
#include <unistd.h>
#include <vector>

// Id of the delayed volume sound; zero means there is nothing to cancel.
SDL_TimerID gVolumePlayTimer = 0;

namespace {
constexpr int kRightEdge = 1256;
constexpr int kSlotW = 33;
constexpr int kSlotH = 32;
constexpr int kSlotY = 19;
// Distance from one icon slot to the next: 33 pixels of slot and a gap of 9 make 42.
constexpr int kSlotStep = kSlotW + 9;
constexpr int kBarY = 650;
constexpr int kClockX = 600;
constexpr uint64_t kProcessCacheMs = 1000;

// The bar's slot shows the background, never an earlier frame's icon.
void clearSlot(int x)
{
    OrvaniSurface *under = backgroundUnderlay();
    // Without a background picture the slot is left as it is, and the icon is then drawn over
    // whatever is there.
    if (!under)
        return;
    SDL_Rect slot = {x, kSlotY, kSlotW, kSlotH};
    under->render(&slot, &slot);
}

void drawSlotIcon(int x, const char *name)
{
    clearSlot(x);
    draw_bar_icon(nullptr, {x, kSlotY, kSlotW, kSlotH}, name);
}

// Picks the network icon, or null when the bar should spend no slot on one. A running
// wpa_supplicant settles the matter: while it is not at stage 4 the result is null, and hostapd is
// not even looked up.
const char *networkIcon()
{
    if (processRunsCached("wpa_supplicant")) {
        WifiStatusView status;
        if (readWifiStatus(&status) && status.stage == 4)
            return wifiIconFor(status.rssi);
        return nullptr;
    }
    return processRunsCached("hostapd") ? "skin/icon-hotspot.png" : nullptr;
}

// Turns the shared "volume changed" slot into one delayed sound. Each change cancels the pending
// timer and starts a new one of 150 ms, so a quick run of key presses is heard once, after the
// last press.
void playVolumeSoundWhenChanged()
{
    if (GetKeyShm(&gShmInfo, SLOT_VOLUME_CHANGED) <= 0)
        return;
    oprintf("volume change, play sound\n");
    if (gVolumePlayTimer) {
        SDL_RemoveTimer(gVolumePlayTimer);
        // The open flag is tested and the channel halted under one hold of the lock, so code that
        // closes the mixer under the same lock cannot slip in between.
        std::lock_guard<std::mutex> hold(gMixerLock);
        if (smixeropend)
            Mix_HaltChannel(0);
    }
    gVolumePlayTimer = SDL_AddTimer(150, global_play_set_sound, nullptr);
    // Takes the request; left set, it would restart the timer on every frame and the sound would
    // keep being put off.
    SetKeyShm(&gShmInfo, SLOT_VOLUME_CHANGED, 0);
}

// Draws one bottom-bar hint and the clock with it. A missing icon draws neither and sets *drawn to
// false, which tells the caller to leave its x where it was.
int hintAt(int x, const char *iconName, int text, bool *drawn)
{
    OrvaniSurface *icon = getIconFromCache(iconName);
    *drawn = icon != nullptr;
    if (!icon)
        return 0;
    int width = draw_stat_icon_item_left(icon, x, kBarY, nullptr, getLangStr(text));
    draw_stat_time(kClockX, kBarY);
    return width;
}

int fontHeight(TTF_Font *font)
{
    return font ? TTF_FontHeight(font) : 0;
}

// Counts decimal digits without the sign: 0 gives 1, 120 gives 3.
int digits(int value)
{
    int count = 1;
    for (value = value < 0 ? -value : value; value >= 10; value /= 10)
        ++count;
    return count;
}
} // namespace

const char *batteryIconFor(int capacity)
{
    if (capacity >= 80)
        return "skin/ic-batery-100%.png";
    if (capacity >= 50)
        return "skin/ic-batery-75%.png";
    if (capacity >= 25)
        return "skin/ic-batery-50%.png";
    if (capacity >= 5)
        return "skin/ic-batery-25%.png";
    return "skin/ic-batery-0%.png";
}

// Values outside -126 to 127 get the weakest icon, as does anything from -81 down. For example -81
// gives 01, -75 gives 02 and -70 gives 03.
const char *wifiIconFor(int level)
{
    if (level < -126 || level > 127 || level <= -81)
        return "skin/ic-wifi-01.png";
    if (level < -70)
        return "skin/ic-wifi-02.png";
    return "skin/ic-wifi-03.png";
}

// Works leftwards from x = 1256. At 85% without charger the battery sits at 1223 and the text at
// 1166, 45 wide, and the width is 42 + 45 + 12 = 99. The next icon therefore starts at 1256 - 99 -
// 33 = 1124 and ends 9 pixels before the text. Change the offsets and the width together, or that
// gap is lost.
BatteryLayout batteryLayoutFor(int capacity, bool charging)
{
    BatteryLayout layout;
    int x = kRightEdge;
    if (charging) {
        x -= 16;
        layout.chargingX = x;
        x -= 2;
    }
    x -= kSlotW;
    layout.batteryX = x;
    if (capacity < 10) {
        x -= 42;
        layout.textW = 30;
    } else if (capacity < 100) {
        x -= 57;
        layout.textW = 45;
    } else {
        x -= 72;
        layout.textW = 60;
    }
    layout.textX = x;
    // Charging adds 18 pixels here (30 against 12), matching the 16 + 2 by which the charging icon
    // pushed the battery left.
    layout.width = kSlotStep + layout.textW + (charging ? 30 : 12);
    return layout;
}

std::string clockText(int hour, int minute, bool hours24, const char **ampm)
{
    int shown = hour;
    if (!hours24) {
        *ampm = hour < 12 ? "AM" : "PM";
        // Hours 0 and 12 both show as 12: 0 is 12 AM, 12 is 12 PM, and 13 becomes 01 PM.
        shown = hour % 12 == 0 ? 12 : hour % 12;
    } else {
        *ampm = "";
    }
    char text[16];
    snprintf(text, sizeof text, "%02d:%02d", shown, minute);
    return text;
}

namespace {
struct Seen {
    uint64_t at;
    bool runs;
};
// Last answer and its time for each process name. There is no lock, so calls that touch it must
// not overlap between threads.
std::map<std::string, Seen> seen;
} // namespace

// Makes the next lookup of each name a real one, instead of an answer up to a second old.
void forgetProcessPresence()
{
    seen.clear();
}

// Absence is cached like presence, so a process that has just started may go unseen for up to 1000
// ms.
bool processRunsCached(const char *name)
{
    uint64_t now = monotonicMs();
    auto it = seen.find(name);
    if (it != seen.end() && now - it->second.at < kProcessCacheMs)
        return it->second.runs;
    bool runs = check_process_exist(name, 0, 0) >= 0;
    seen[name] = {now, runs};
    return runs;
}

// Only the position of slot is used; the box size comes from itemBg, or is 33 x 32 without one. A
// 24 x 24 icon in the plain slot lands 4 pixels right and 4 down. The background stays drawn even
// when the icon cannot be found.
void draw_bar_icon(OrvaniSurface *itemBg, const SDL_Rect &slot, const char *iconName)
{
    int boxW = kSlotW, boxH = kSlotH;
    if (itemBg) {
        SDL_Rect at = {slot.x, slot.y, 0, 0};
        itemBg->render(nullptr, &at, true);
        boxW = itemBg->getWidth();
        boxH = itemBg->getHeight();
    }
    OrvaniSurface *icon = getIconFromCache(iconName);
    if (!icon)
        return;
    SDL_Rect at = {slot.x + (boxW - icon->getWidth()) / 2, slot.y + (boxH - icon->getHeight()) / 2, 0, 0};
    icon->render(nullptr, &at, true);
}

int draw_battery_icon()
{
    int capacity = getBatteryCapacity();
    clearSlot(kRightEdge);
    // USB power counts as charging too, so the charging icon appears even if the battery itself
    // does not report it.
    bool charging = isBatteryCharging() || isUsbOnline();
    BatteryLayout layout = batteryLayoutFor(capacity, charging);
    if (layout.chargingX >= 0)
        drawSlotIcon(layout.chargingX, "skin/ic-charging.png");
    drawSlotIcon(layout.batteryX, batteryIconFor(capacity));
    char text[16];
    snprintf(text, sizeof text, "%d%%", capacity);
    DrawString(gNavFontIcon, {layout.textX, kSlotY, layout.textW, kSlotH}, text, gNavColorIcon, ALIGN_LEFT_MIDDLE);
    return layout.width;
}

void draw_nav_bar(const char *title)
{
    // The logo stands in for a null title or "ORVANI" in any case. If it is not loaded, the text
    // branch runs instead, with a null title drawn as nothing.
    if ((!title || strcasecmp(title, "ORVANI") == 0) && main_logo) {
        SDL_Rect at = {10, 15, 0, 0};
        main_logo->render(nullptr, &at, true);
    } else {
        DrawString(gNavFont, {110, 22, 0, 0}, title ? title : "", gNavColorTxtSel, ALIGN_LEFT_TOP);
        if (back_logo) {
            SDL_Rect at = {20, 12, 0, 0};
            back_logo->render(nullptr, &at, true);
        }
    }
    playVolumeSoundWhenChanged();

    int used = draw_battery_icon();
    // Places an icon left of everything drawn so far and then claims its slot. The order of the
    // calls below is thus the order of the icons from right to left.
    auto nextSlot = [&used](const char *icon) {
        drawSlotIcon(kRightEdge - used - kSlotW, icon);
        used += kSlotStep;
    };
    nextSlot(GetKeyShm(&gShmInfo, SLOT_VOLUME) <= 0 ? "skin/ic-sound-mute.png" : "skin/ic-sound-n.png");
    if (access("/dev/dsp1", R_OK) == 0)
        nextSlot("skin/icon-bluetooth-headphone.png");
    if (const char *network = networkIcon())
        nextSlot(network);

    bool manager = processRunsCached("orvani_btmanager");
    // Starts as the number of all connected devices. The gamepad icon accounts for one of them, so
    // a lone gamepad gets no second Bluetooth icon, while a gamepad and a headphone get one each.
    int remaining = btConnectedCount(nullptr);
    if (manager && btConnectedCount("input") > 0) {
        nextSlot("skin/icon-bluetooth-gamepad.png");
        --remaining;
    }
    if (remaining > 0)
        nextSlot(manager && btConnectedCount("audio") > 0 ? "skin/icon-bluetooth-headphone.png"
                                                          : "skin/icon-bluetooth.png");
}

// Centres icon and text separately in the 70-pixel bar, 2 pixels low: an icon 40 high at y = 650
// is drawn at 667. With iconName, icon serves as the background for that second picture. A null
// icon counts as 0 wide, so the text starts at x + 10.
int draw_stat_icon_item_left(OrvaniSurface *icon, int x, int y, const char *iconName, const char *text)
{
    int iconW = 0;
    if (icon) {
        iconW = icon->getWidth();
        if (iconName) {
            draw_bar_icon(icon, {x, y + (70 - icon->getHeight()) / 2 + 2, 0, 0}, iconName);
        } else {
            SDL_Rect at = {x, y + (70 - icon->getHeight()) / 2 + 2, 0, 0};
            icon->render(nullptr, &at, true);
        }
    }
    int textY = y + (70 - fontHeight(gStatFont)) / 2 + 2;
    int textW = DrawString(gStatFont, {x + iconW + 10, textY, 0, 0}, text, gStatColorTxt, ALIGN_LEFT_TOP);
    return iconW + 10 + textW;
}

int draw_stat_time(int x, int y)
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    const char *ampm = "";
    std::string text = clockText(local.tm_hour, local.tm_min, s24HourClock != 0, &ampm);
    int textY = y + (70 - fontHeight(gStatFont)) / 2 + 2;
    if (s24HourClock)
        return DrawString(gStatFont, {x + 10, textY, 0, 0}, text.c_str(), gStatColorTxt, ALIGN_LEFT_TOP);
    // On the 12-hour clock the marker comes first, and its measured width decides where the time
    // begins.
    int ampmW = DrawString(gStatFont, {x, textY, 0, 0}, ampm, gStatColorTxt2, ALIGN_LEFT_TOP);
    int timeW = DrawString(gStatFont, {x + ampmW + 10, textY, 0, 0}, text.c_str(), gStatColorTxt, ALIGN_LEFT_TOP);
    return ampmW + 10 + timeW;
}

// Every style begins with the confirm hint; the style then decides what follows. 25 to 29 stop
// there, 34 adds the back hint, the others add MENU, and style 0 also adds SELECT. The confirm
// swap exchanges the A and B pictures only, not the texts.
void draw_stat_bar_style1(int style)
{
    bool swapped = GetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP) != 0;
    int x = 30;
    bool drawn = false;
    int width = hintAt(x, swapped ? "skin/tips-B.png" : "skin/tips-A.png", 46, &drawn);
    if (drawn)
        x += width + 54;
    if (style == 25 || style == 27)
        return;
    if (style == 34) {
        hintAt(x, swapped ? "skin/tips-A.png" : "skin/tips-B.png", 89, &drawn);
        return;
    }
    if (style == 26 || style == 28 || style == 29)
        return;
    width = hintAt(x, "skin/tips-MENU.png", 91, &drawn);
    if (drawn)
        x += width + 24;
    if (style == 0) {
        OrvaniSurface *icon = getIconFromCache("skin/tips-SELECT.png");
        if (icon)
            draw_stat_icon_item_left(icon, x, kBarY, nullptr, getLangStr(134));
    }
}

// Draws the total first, right-aligned to x = 1256, and then ends "position/" where the total
// begins. With a total 30 pixels wide, the position part ends at 1226.
void drawListNumAtStatBar(int position, int total)
{
    char text[32];
    snprintf(text, sizeof text, "%d", total);
    int h = fontHeight(gStatFont);
    int totalW = DrawString(gStatFont, {640, 671, 616, h}, text, gStatColorTxt, ALIGN_RIGHT_TOP);
    snprintf(text, sizeof text, "%d/", position);
    DrawString(gStatFont, {640, 671, 616 - totalW, h}, text, gStatColorTxt, ALIGN_RIGHT_TOP);
}

void draw_back(const char *title, int style, std::string background, std::string color, std::string effect)
{
    // The background goes first because both bars are drawn on top of it.
    draw_back_internal(std::move(background), std::move(color), std::move(effect));
    draw_nav_bar(title);
    draw_stat_bar_style1(style);
}

namespace {
// Takes what is queued: the back button calls onBack once, the threads'
// events are kept in *kept for the frame loop, other input is dropped.
void takeBackButton(const std::function<void()> &onBack, bool *asked, std::vector<SDL_Event> *kept)
{
    SDL_PumpEvents();
    SDL_Event event;
    // The peek leaves the event in the queue, so the loop relies on wait_event to take it out and
    // ends once the queue is empty.
    while (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        int code = wait_event(&event);
        if (isBackCode(code)) {
            if (!*asked) {
                *asked = true;
                onBack();
            }
        } else if (event.type >= SDL_USEREVENT) {
            kept->push_back(event);
        }
    }
}
} // namespace

void drawprogress(const char *text, SDL_Rect dotRect, SDL_Rect countRect, bool showCount,
                  const BusyCounters &job, const std::function<void()> &onBack)
{
    const char *const dotNames[4] = {"skin/progress-dot1.png", "skin/progress-dot2.png", "skin/progress-dot3.png",
                                     "skin/progress-dot4.png"};
    bool asked = false;
    std::vector<SDL_Event> kept;
    for (int i = 0; *job.busy; ++i) {
        OrvaniSurface *first = getIconFromCache(dotNames[0]);
        int dotH = first ? first->getHeight() : 10;
        // Five steps make one cycle: no dot at i % 5 = 0, then dot1 to dot4. With a wait of up to
        // 100 ms per frame, a cycle lasts about half a second.
        OrvaniSurface *dot = i % 5 ? getIconFromCache(dotNames[i % 5 - 1]) : nullptr;
        if (OrvaniSurface *under = backgroundUnderlay())
            under->render(nullptr, nullptr);
        if (!showCount)
            DrawString(gListFontTxt, {0, dotRect.y + dotH + 10, 1280, 30}, text, gListColorTxt, ALIGN_CENTER);
        if (dot) {
            SDL_Rect at = {(1280 - dot->getWidth()) / 2, dotRect.y, 0, 0};
            dot->render(nullptr, &at, true);
        }
        // Read once, because the job's thread may change it between the test and the printing.
        int total = *job.total;
        if (showCount && total > 0) {
            char count[48];
            // Pads the done count to the width of the total, so the text does not jump as it
            // grows: 7 of 120 prints as "  7/120".
            snprintf(count, sizeof count, "%*d/%d", digits(total), static_cast<int>(*job.done), total);
            DrawString(gListFontTxt, {dotRect.x - 15, dotRect.y + dotH + 10, 100, countRect.h - dotH - 10}, count,
                       gListColorTxt, ALIGN_CENTER);
        }
        ScreenUpdateAndFlip();
        if (onBack) {
            // A headless run feeds its keys while the screen waits.
            if (gTestHookEnabled)
                testHookFeedEvents();
            takeBackButton(onBack, &asked, &kept);
        }
        // Waiting on the flag instead of sleeping lets the screen end as soon as the job does.
        if (job.busy->waitClearFor(100))
            break;
    }
    // Given back only after the loop; pushed back earlier, they would be found again by
    // takeBackButton, which would never see an empty queue.
    for (SDL_Event &event : kept)
        SDL_PushEvent(&event);
}
