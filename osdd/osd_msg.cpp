#include "osd_msg.h"
#include "osd_files.h"
#include "osd_images.h"
#include "osd_layers.h"
#include "osd_text_fit.h"

#include "common/logger.h"
#include "common/whole_file.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

OsdToast g_osd_toasts[kToastSlots];
// Live toasts as of the last osd_msg_check_timeout; osd_msg_add leaves it unchanged.
int g_osd_toast_count = 0;

namespace {
constexpr int kSizeClasses = 4;
const char *const kBackgrounds[kSizeClasses] = {"bg_msg_w1.png", "bg_msg_w2.png", "bg_msg_w3.png",
                                                "bg_msg_w4.png"};

SDL_Surface *s_canvas = nullptr;
SDL_Surface *s_backgrounds[kSizeClasses] = {};
// Entry 0 is never loaded and stays null, which is how a toast without a kind gets no icon.
SDL_Surface *s_icons[TOAST_KIND_COUNT] = {};
TTF_Font *s_font = nullptr;

uint64_t s_last_ms = 0;
bool s_timing_started = false;
int s_shown_count = 0;
bool s_hide_next_pass = false;

void logToast(const char *title, const OsdToast *t)
{
    oprintf("\n");
    oprintf("================= %s ==================\n", title);
    oprintf("id[%s] type[%d] size[%d] timeout[%d] timestart[%llu]\n", t->id, t->kind, t->sizeClass, t->remaining,
            (unsigned long long)t->start);
    oprintf("win[%d %d %d %d]\n", t->x, t->y, t->width, t->height);
    oprintf("bg[%s] icon[%s] font[%s] fontsize[%d] fontcolor[%08X]\n", t->bg, t->icon, t->font, t->fontSize,
            t->fontColor);
    oprintf("sdlbg[%p] sdlicon[%p] sdlfont[%p]\n", (void *)t->sdlBg, (void *)t->sdlIcon, (void *)t->sdlFont);
    oprintf("=================================================\n");
}

// Frees only what the slot loaded for itself. The theme backgrounds, icons and s_font are shared
// and are never stored in a slot.
void releaseSlot(OsdToast *slot)
{
    osd_free_surface(&slot->sdlBg);
    osd_free_surface(&slot->sdlIcon);
    osd_free_surface(&slot->sdlText);
    osd_free_font(&slot->sdlFont);
}

SDL_Color textColour(uint32_t argb)
{
    // 0 stands for an unset colour. Otherwise the bytes are split as ARGB: 0x80FF8000 gives red
    // 255, green 128, blue 0, alpha 128.
    if (argb == 0)
        return SDL_Color{255, 255, 255, 255};
    return SDL_Color{Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), Uint8(argb >> 24)};
}

void loadToastResources(OsdToast *slot)
{
    oprintf("osd_msg_load_toast: bg=[%s], icon=[%s], font[%s]\n", slot->bg, slot->icon, slot->font);
    if (slot->bg[0])
        slot->sdlBg = osd_load_image_file(slot->bg);
    if (slot->icon[0])
        slot->sdlIcon = osd_load_image_file(slot->icon);
    if (slot->font[0]) {
        int size = slot->fontSize < 6 ? kToastDefaultFontSize : slot->fontSize;
        oprintf("osd_msg_ui_load_font:[%s], size[%d]\n", slot->font, size);
        slot->sdlFont = osd_load_font_file(slot->font, size);
        if (slot->sdlFont)
            oprintf("osd_msg_ui_load_font: %s=%p\n", slot->font, (void *)slot->sdlFont);
        else
            oprintf("osd_msg_ui_load_font failed: %s\n", slot->font);
    }
    oprintf("osd_msg_load_toast: sdlbg=%p, sdlicon=%p sdlfont=%p\n", (void *)slot->sdlBg, (void *)slot->sdlIcon,
            (void *)slot->sdlFont);
}

// A free slot is all zero and fails on its width already.
bool drawable(const OsdToast *t)
{
    return t->width > 7 && t->height > 7 && t->remaining > 0 && (t->message[0] || t->sdlBg || t->sdlIcon);
}

SDL_Surface *backgroundOf(const OsdToast *t)
{
    // The toast's own picture wins even for size class 4. A null result is allowed and means the
    // toast is drawn without a background.
    if (t->sdlBg)
        return t->sdlBg;
    if (t->sizeClass == 4)
        return nullptr;
    return s_backgrounds[t->sizeClass >= 0 && t->sizeClass < kSizeClasses ? t->sizeClass : 0];
}

void blitAt(SDL_Surface *image, int x, int y)
{
    SDL_Rect at{x, y, image->w, image->h};
    SDL_BlitSurface(image, nullptr, s_canvas, &at);
}

// Where a toast's parts go: the box (the background's size when there is
// one) and the room its text has in it.
struct ToastLayout {
    SDL_Surface *bg;
    SDL_Surface *icon;
    bool centred;
    int iconColumn;
    int boxWidth, boxHeight;
    int textRoom;
};

ToastLayout layoutOf(const OsdToast *t)
{
    ToastLayout l{};
    l.bg = backgroundOf(t);
    l.icon = t->sdlIcon ? t->sdlIcon : s_icons[t->kind > 0 && t->kind < TOAST_KIND_COUNT ? t->kind : 0];
    l.centred = t->sizeClass == 0 || t->kind == TOAST_NONE || !l.icon;
    l.iconColumn = l.icon ? l.icon->w + 8 : 0;
    l.boxWidth = l.bg ? l.bg->w : t->width;
    l.boxHeight = l.bg ? l.bg->h : t->height;
    // Centred content starts 4 pixels in and must end as far from the
    // right edge; left-aligned content starts 24 pixels in. Nothing wider
    // than the screen could show anyway.
    int room = l.boxWidth - l.iconColumn - (l.centred ? 8 : 24);
    l.textRoom = room < kCanvasWidth ? room : kCanvasWidth;
    return l;
}

// The message as far as its box shows it: its memory is bounded by the box,
// whatever the length of the text and the size of the font.
void renderText(OsdToast *slot)
{
    TTF_Font *font = slot->sdlFont ? slot->sdlFont : s_font;
    if (!slot->message[0] || !font)
        return;
    ToastLayout l = layoutOf(slot);
    int rows = l.boxHeight < kCanvasHeight ? l.boxHeight : kCanvasHeight;
    slot->sdlText = osd_render_text_in_box(font, slot->message, textColour(slot->fontColor), l.textRoom, rows);
}

void drawToast(const OsdToast *t)
{
    ToastLayout l = layoutOf(t);
    // Nothing of a toast is drawn outside its box.
    SDL_Rect box{t->x, t->y, l.boxWidth, l.boxHeight};
    SDL_SetClipRect(s_canvas, &box);
    if (l.bg)
        blitAt(l.bg, t->x, t->y);
    else
        oprintf("osd_msg_draw_toast_to bg bmp fail\n");
    int textWidth = t->sdlText ? t->sdlText->w : 0;
    int left = l.centred ? t->x + (l.boxWidth - l.iconColumn - textWidth) / 2 + 4 : t->x + 24;
    if (l.icon)
        blitAt(l.icon, left, t->y + (l.boxHeight - l.icon->h) / 2);
    if (t->sdlText)
        blitAt(t->sdlText, left + l.iconColumn, t->y + (l.boxHeight - t->sdlText->h) / 2);
    SDL_SetClipRect(s_canvas, nullptr);
}

// The free or matching slot for a new toast: its id's slot, else one older
// than slot 0 from the top down, else slot 0.
int chooseSlot(const char *id)
{
    // An empty id matches free slots as well as toasts without an id, so such a toast takes the
    // lowest of these.
    for (int i = 0; i < kToastSlots; ++i) {
        if (strcmp(g_osd_toasts[i].id, id) == 0) {
            oprintf("find exist ID slot[%d]\n", i);
            return i;
        }
    }
    oprintf("empty list, find slot 0\n");
    // Free slots have start 0 and so count as older than a used slot 0. The first toast with an id
    // lands in slot 0, the next in 15, then 14. When all are taken, a live toast is replaced.
    for (int i = kToastSlots - 1; i >= 1; --i)
        if (g_osd_toasts[i].start < g_osd_toasts[0].start)
            return i;
    return 0;
}
} // namespace

void osd_msg_init(const char *theme)
{
    s_canvas = osd_canvas_surface(osd_region(kRegionMsgCanvas));
    oprintf("osd msg canvas=%p\n", (void *)s_canvas);
    std::string fontPath = theme && theme[0] == '/' ? std::string(theme) + "/regular.ttf" : "";
    s_font = fontPath.empty() ? nullptr : osd_load_font_file(fontPath.c_str(), kToastDefaultFontSize);
    if (!s_font)
        s_font = osd_load_font_file("regular.ttf", kToastDefaultFontSize);
    for (int i = 0; i < kSizeClasses; ++i)
        s_backgrounds[i] = osd_ui_load_pic(theme, kBackgrounds[i]);
    for (int kind = 1; kind < TOAST_KIND_COUNT; ++kind)
        s_icons[kind] = osd_ui_load_pic(theme, osd_msg_kind_icon(kind));
    for (OsdToast &slot : g_osd_toasts) {
        releaseSlot(&slot);
        memset(&slot, 0, sizeof slot);
    }
}

void osd_msg_exit()
{
    for (SDL_Surface *&bg : s_backgrounds)
        osd_free_surface(&bg);
    for (SDL_Surface *&icon : s_icons)
        osd_free_surface(&icon);
    osd_free_font(&s_font);
    for (OsdToast &slot : g_osd_toasts)
        releaseSlot(&slot);
    osd_free_surface(&s_canvas);
}

void osd_msg_check_cmd()
{
    // The toast is moved aside before it is read: the next one, renamed into
    // place while this one is drawn, stays at the path for the next pass
    // instead of being deleted unread.
    static const char kTaken[] = TOAST_FILE ".taken";
    if (!fileExist(TOAST_FILE) || rename(TOAST_FILE, kTaken) != 0)
        return;
    char buffer[4096] = {};
    int length = fileToMem(kTaken, buffer, sizeof buffer);
    // Removed before parsing, so a refused toast is dropped and not tried again.
    unlink(kTaken);
    OsdToast toast;
    // The length test also keeps a negative result from becoming a huge size_t.
    if (length > 1 && osd_msg_parse_toast(buffer, size_t(length), &toast))
        osd_msg_add(&toast, true);
}

void osd_msg_add(const OsdToast *toast, bool redraw)
{
    OsdToast incoming = *toast;
    incoming.start = getSysUpTime();
    incoming.sdlBg = incoming.sdlIcon = incoming.sdlText = nullptr;
    incoming.sdlFont = nullptr;
    logToast("Toast msg add", &incoming);
    int index = chooseSlot(incoming.id);
    OsdToast *slot = &g_osd_toasts[index];
    releaseSlot(slot);
    *slot = incoming;
    loadToastResources(slot);
    renderText(slot);
    if (redraw)
        osd_msg_update();
}

void osd_msg_check_timeout()
{
    uint64_t now = getSysUpTime() / 1000;
    // The first pass starts the clock at now; otherwise the whole uptime would be taken off the
    // toasts.
    if (!s_timing_started) {
        s_timing_started = true;
        s_last_ms = now;
    }
    int count = 0;
    bool changed = false;
    for (int i = 0; i < kToastSlots; ++i) {
        OsdToast *t = &g_osd_toasts[i];
        if (t->remaining <= 0)
            continue;
        // A toast added since the last pass runs from its own start, not
        // from a pass that may be 200 ms old.
        uint64_t since = t->start / 1000 > s_last_ms ? t->start / 1000 : s_last_ms;
        // With the last pass at 1000 ms, a start at 1150 and now at 1200, the toast loses 50 ms,
        // not 200. The comparison keeps the unsigned difference from wrapping.
        t->remaining -= int(now > since ? now - since : 0);
        if (t->remaining > 0) {
            oprintf("timeout[%d]=%d\n", i, t->remaining);
            ++count;
            continue;
        }
        logToast("Toast msg remove", t);
        releaseSlot(t);
        memset(t, 0, sizeof *t);
        changed = true;
    }
    // Redraws also when the last toast went without expiring here, for example replaced by one
    // with no time left.
    if (g_osd_toast_count > 0 && count == 0) {
        oprintf("force clear\n");
        changed = true;
    }
    if (changed)
        osd_msg_update();
    g_osd_toast_count = count;
    s_last_ms = now;
}

void osd_msg_check_show()
{
    if (g_osd_toast_count > 0 && s_shown_count == 0) {
        orvani_osd_show_msg(1, 0);
        s_hide_next_pass = false;
    } else if (g_osd_toast_count == 0 && s_shown_count > 0) {
        // Hiding takes two passes: this one only sets the flag, the next hides the layer. A toast
        // that arrives in between takes the first branch and cancels the hiding, so the layer
        // stays up.
        s_hide_next_pass = true;
    } else if (s_hide_next_pass) {
        s_hide_next_pass = false;
        if (g_osd_toast_count == 0)
            orvani_osd_show_msg(0, 0);
    }
    s_shown_count = g_osd_toast_count;
}

void osd_msg_update()
{
    oprintf("osd_msg_update\n");
    if (!s_canvas)
        return;
    // Clearing to transparent removes expired toasts. The slots are then drawn in index order, so
    // a higher slot covers a lower one where they overlap.
    SDL_FillRect(s_canvas, nullptr, 0);
    for (const OsdToast &t : g_osd_toasts)
        if (drawable(&t))
            drawToast(&t);
    OsdCanvas canvas = osd_region(kRegionMsgCanvas);
    OsdCanvas layer = osd_region(kRegionMsgLayer);
    og2d_rotate_90_argb8888(canvas.physical, layer.physical, kCanvasWidth, kCanvasHeight);
}

bool orvani_osd_is_msg_actived()
{
    // Looks at the slots and not at g_osd_toast_count, so a toast counts as soon as it is added.
    for (const OsdToast &t : g_osd_toasts)
        if (drawable(&t))
            return true;
    return false;
}
