#include "osd_render.h"
#include "osd_files.h"
#include "osd_images.h"
#include "osd_layers.h"
#include "osd_layout.h"
#include "osd_premultiply.h"

#include "common/logger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
SDL_Surface *s_canvas = nullptr;
SDL_Surface *s_canvas_bg = nullptr;
SDL_Surface *s_bg = nullptr;
// Indexed by grid size minus one: a widget 2 cells wide and 1 high uses [1][0].
SDL_Surface *s_blocks[4][2] = {};
SDL_Surface *s_blocks_sel[4][2] = {};
SDL_Surface *s_progress_bg = nullptr;
SDL_Surface *s_progress_bg_sel = nullptr;
SDL_Surface *s_progress_fg = nullptr;
SDL_Surface *s_progress_fg_sel = nullptr;
TTF_Font *s_font = nullptr;

constexpr int kBarWidth = 400;
constexpr int kBarHeight = 30;

// Guards the block arrays: a size outside 4 by 2 would index past them.
bool sized(const OsdWidget *w)
{
    return w->gridWidth >= 1 && w->gridWidth <= 4 && w->gridHeight >= 1 && w->gridHeight <= 2;
}

void blit(SDL_Surface *image, int x, int y, SDL_Surface *target)
{
    // A picture that failed to load is simply left out, so callers need not test theme images.
    if (!image || !target)
        return;
    SDL_Rect at{x, y, image->w, image->h};
    SDL_BlitSurface(image, nullptr, target, &at);
}

void blitCentred(SDL_Surface *image, const WidgetRect &r)
{
    if (image)
        blit(image, r.x + (r.w - image->w) / 2, r.y + (r.h - image->h) / 2, s_canvas);
}

// The left part of a bar image, width pixels of it.
void blitPart(SDL_Surface *image, int x, int y, int width)
{
    if (!image || width <= 0)
        return;
    SDL_Rect part{0, 0, width < image->w ? width : image->w, image->h};
    SDL_Rect at{x, y, part.w, part.h};
    SDL_BlitSurface(image, &part, s_canvas, &at);
}

void drawSlider(const OsdWidget *w)
{
    int value = 50, maximum = 100;
    // "30/60" sets both numbers. A lone "7" would set only value, so both are put back to the
    // half-full default.
    if (sscanf(w->value, "%d/%d", &value, &maximum) != 2) {
        value = 50;
        maximum = 100;
    }
    blitCentred(w->image1, w->rect);
    int barX = w->rect.x;
    if (w->image0) {
        // The icon is centred in a 60 pixel column that starts 30 pixels in; the bar follows 30
        // pixels after the column, at 120.
        blit(w->image0, w->rect.x + 30 + (60 - w->image0->w) / 2, w->rect.y + (w->rect.h - w->image0->h) / 2,
             s_canvas);
        barX = w->rect.x + 120;
    }
    int barY = w->rect.y + (w->rect.h - kBarHeight) / 2;
    // Focus changes the bar's background, activation its filled part; the two are independent.
    blit(w == g_widget_focus ? s_progress_bg_sel : s_progress_bg, barX, barY, s_canvas);
    // 0 still shows 15 pixels and the maximum fills 385 + 15 = 400, the full bar. 50/100 gives 192
    // + 15 = 207. The product is taken in long long so large values do not overflow, and a maximum
    // of 0 skips the division.
    long long fill = maximum == 0 ? 15 : (long long)value * 385 / maximum + 15;
    // A value beyond its maximum (or below 0) still stays inside the bar.
    fill = fill < 0 ? 0 : fill > kBarWidth ? kBarWidth : fill;
    blitPart(w == g_widget_active ? s_progress_fg_sel : s_progress_fg, barX, barY, int(fill));
}

void drawStatic(const OsdWidget *w)
{
    blitCentred(w->image1, w->rect);
    if (w->image0) {
        int y = w->rect.y + (w->rect.h - w->image0->h) / 2;
        // Beside text the icon's left margin equals its top margin: a 60 pixel square icon in a
        // box 100 high sits 20 pixels in. Without text it is centred.
        int x = w->value[0] ? w->rect.x + (w->rect.h - w->image0->h) / 2 : w->rect.x + (w->rect.w - w->image0->w) / 2;
        blit(w->image0, x, y, s_canvas);
    }
    if (w->value[0] && s_font) {
        char text[sizeof w->value];
        snprintf(text, sizeof text, "%s", w->value);
        // Only the first line is shown, since the renderer does not break lines.
        text[strcspn(text, "\r\n")] = '\0';
        SDL_Surface *rendered = text[0] ? TTF_RenderUTF8_Blended(s_font, text, SDL_Color{255, 255, 255, 255}) : nullptr;
        if (rendered) {
            // The text is rendered anew on each pass because the value can change, and freed at
            // once.
            blit(rendered, w->rect.x + 140, w->rect.y + (w->rect.h - 32) / 2 - 10, s_canvas);
            SDL_FreeSurface(rendered);
        }
    }
}

SDL_Surface *loadWidgetImage(const OsdWidget *w, const char *name, bool cardFirst)
{
    if (!name[0])
        return nullptr;
    // An absolute path is used as it is. Other names are looked up on the card first if asked,
    // then in the widget's folder. The caller owns the surface.
    if (name[0] == '/')
        return osd_load_image_file(name);
    SDL_Surface *image = nullptr;
    if (cardFirst)
        image = osd_load_image_file((std::string("/mnt/SDCARD/") + name).c_str());
    if (!image)
        image = osd_load_image_file((std::string(w->folder) + "/" + name).c_str());
    return image;
}
} // namespace

bool osd_ui_init_canvases()
{
    s_canvas = osd_canvas_surface(osd_region(kRegionMenuCanvas));
    oprintf("osd canvas=%p\n", (void *)s_canvas);
    s_canvas_bg = SDL_CreateRGBSurfaceWithFormat(0, kCanvasWidth, kCanvasHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s_canvas_bg)
        SDL_FillRect(s_canvas_bg, nullptr, 0);
    oprintf("osd canvas bg=%p\n", (void *)s_canvas_bg);
    // Only the frame-buffer canvas decides the result. Without the background canvas, composing
    // and rendering return early.
    return s_canvas != nullptr;
}

bool osd_ui_has_canvas() { return s_canvas != nullptr; }

void osd_ui_load_theme(const char *theme)
{
    // The pointers are overwritten without being freed, so osd_ui_release_theme must run before a
    // second load.
    s_bg = osd_ui_load_pic(theme, "bg.png");
    for (int w = 0; w < 4; ++w) {
        for (int h = 0; h < 2; ++h) {
            char name[32];
            snprintf(name, sizeof name, "block%dx%d.png", w + 1, h + 1);
            s_blocks[w][h] = osd_ui_load_pic(theme, name);
            snprintf(name, sizeof name, "block%dx%d_sel.png", w + 1, h + 1);
            s_blocks_sel[w][h] = osd_ui_load_pic(theme, name);
        }
    }
    s_progress_bg = osd_ui_load_pic(theme, "progress_bg.png");
    s_progress_bg_sel = osd_ui_load_pic(theme, "progress_bg_sel.png");
    s_progress_fg = osd_ui_load_pic(theme, "progress_fg.png");
    s_progress_fg_sel = osd_ui_load_pic(theme, "progress_fg_sel.png");
    // The font does not depend on the theme: it is loaded once and osd_ui_release_theme keeps it.
    if (!s_font)
        s_font = osd_load_font_file("regular.ttf", 32);
}

void osd_ui_release_theme()
{
    osd_free_surface(&s_bg);
    for (auto &row : s_blocks)
        for (SDL_Surface *&image : row)
            osd_free_surface(&image);
    for (auto &row : s_blocks_sel)
        for (SDL_Surface *&image : row)
            osd_free_surface(&image);
    osd_free_surface(&s_progress_bg);
    osd_free_surface(&s_progress_bg_sel);
    osd_free_surface(&s_progress_fg);
    osd_free_surface(&s_progress_fg_sel);
}

void osd_ui_load_widget_res()
{
    for (int i = 0; i < g_osd_show_count; ++i) {
        OsdWidget *w = g_osd_widgets_show[i];
        // Freeing first lets this run again after a layout change without leaking the earlier
        // images.
        osd_free_surface(&w->image0);
        osd_free_surface(&w->image1);
        w->image0 = loadWidgetImage(w, w->icon0, w->type == WIDGET_STATIC);
        w->image1 = loadWidgetImage(w, w->icon1, false);
    }
}

void osd_compose_bg()
{
    if (!s_canvas_bg)
        return;
    uint64_t start = getSysUpTime();
    SDL_FillRect(s_canvas_bg, nullptr, 0);
    // Decoded and copied with its alpha, whatever its size: a picture that
    // is not 1280x720 is clipped or leaves the rest clear.
    if (s_bg)
        osd_copy_premultiplied(s_bg, s_canvas_bg, 0, 0);
    oprintf("osd osd_compose_bg draw BG, time=%llu\n", (unsigned long long)(getSysUpTime() - start));
    for (int i = 0; i < g_osd_show_count; ++i) {
        const OsdWidget *w = g_osd_widgets_show[i];
        if (w->placed && sized(w))
            blit(s_blocks[w->gridWidth - 1][w->gridHeight - 1], w->rect.x, w->rect.y, s_canvas_bg);
    }
    oprintf("osd_compose_bg, time=%llu\n", (unsigned long long)(getSysUpTime() - start));
}

void osd_render()
{
    if (!s_canvas || !s_canvas_bg)
        return;
    SDL_SetSurfaceBlendMode(s_canvas_bg, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(s_canvas_bg, nullptr, s_canvas, nullptr);
    for (int i = 0; i < g_osd_show_count; ++i) {
        const OsdWidget *w = g_osd_widgets_show[i];
        if (!w->placed)
            continue;
        switch (w->type) {
        case WIDGET_TOGGLE:
            blitCentred(w->value[0] == '1' && w->image1 ? w->image1 : w->image0, w->rect);
            break;
        case WIDGET_SLIDER:
            drawSlider(w);
            break;
        case WIDGET_STATIC:
            drawStatic(w);
            break;
        case WIDGET_APP:
            // Its program writes straight colour.
            if (w->canvas)
                osd_copy_premultiplied(w->canvas, s_canvas, w->rect.x, w->rect.y);
            break;
        }
        if (w->start == g_osd_focus && w == g_widget_focus && sized(w))
            blit(s_blocks_sel[w->gridWidth - 1][w->gridHeight - 1], w->rect.x, w->rect.y, s_canvas);
    }
}

void osd_ui_flip()
{
    if (!s_canvas)
        return;
    OsdCanvas canvas = osd_region(kRegionMenuCanvas);
    OsdCanvas layer = osd_region(kRegionMenuLayer);
    og2d_rotate_90_argb8888(canvas.physical, layer.physical, kCanvasWidth, kCanvasHeight);
}
