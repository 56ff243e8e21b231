/*
 * Brings the widget up in stages and takes it down again. The start loads the configuration, then
 * starts the command thread, opens the canvas, prepares SDL and the skin, and last starts the
 * view; a missing canvas or surface ends it early. The stop reads the canvas pointer and the two
 * library flags to learn how far the start got.
 */
#include "music_widget.h"

#include "widget_command_thread.h"
#include "widget_config.h"
#include "widget_draw.h"
#include "widget_files.h"
#include "widget_skin.h"
#include "widget_view.h"

#include "common/logger.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace {
WidgetCanvas sCanvas;
bool sSdlStarted = false;
bool sTtfStarted = false;

// Starts what the drawing needs. Nothing of SDL beyond its core: the
// widget draws into memory surfaces only, and a subsystem such as the
// joystick's would open every input device of the console.
void startDrawing(const WidgetConfig &config)
{
    if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0) {
        oprintf("Couldn't initialize SDL: %s\n", SDL_GetError());
        return;
    }
    sSdlStarted = true;
    sSurface = widget_create_surface(static_cast<int>(config.width), static_cast<int>(config.height));
    oprintf("SDL inited sSurface=%p %dx%d %d\n", static_cast<void *>(sSurface), static_cast<int>(config.width),
            static_cast<int>(config.height), static_cast<int>(config.bpp));
    // Failing fonts do not end the start: the skin is still loaded and the view still runs.
    if (TTF_Init() < 0) {
        oprintf("Couldn't initialize TTF: %s\n", TTF_GetError());
    } else {
        sTtfStarted = true;
        oprintf("ttf inited\n");
    }
    widget_take_theme_file();
    init_skin();
}
} // namespace

void music_widget_start()
{
    WidgetConfig config;
    widget_config_load(&config);
    oprintf("cmdfile = %s\n", config.cmdPath.c_str());
    if (!config.cmdPath.empty()) {
        oprintf("cmd_thread %d\n", 1);
        widget_command_start(config.cmdPath.c_str());
    }

    size_t size = widget_canvas_bytes(config);
    oprintf("mmap node = %s, size = %zu\n", config.canvasPath.c_str(), size);
    // Without a canvas SDL is never initialised, but a command thread started above keeps running.
    if (size == 0 || config.canvasPath.empty() || widget_canvas_open(config.canvasPath.c_str(), size, &sCanvas) != 0)
        return;

    startDrawing(config);
    WidgetView view = {sCanvas.pixels, sCanvas.size, static_cast<int>(config.width), static_cast<int>(config.height),
                       widget_frame_period_ms(config)};
    if (!sSurface)
        return;
    widget_view_build_disabled(view);
    widget_view_start(view);
}

void music_widget_stop()
{
    // Comes before the canvas check because the command thread may run without a canvas.
    widget_command_stop();
    if (!sCanvas.pixels)
        return;
    // The view was handed the canvas's pixels, so it stops before they are closed.
    widget_view_stop();
    widget_draw_release();
    uninit_skin();
    // SDL_FreeSurface accepts null, so a start that ended without surfaces needs no extra check.
    SDL_FreeSurface(sSurface);
    SDL_FreeSurface(sDisabledSurface);
    sSurface = sDisabledSurface = nullptr;
    widget_canvas_close(&sCanvas);
    if (sTtfStarted)
        TTF_Quit();
    if (sSdlStarted)
        SDL_Quit();
    sTtfStarted = sSdlStarted = false;
}
