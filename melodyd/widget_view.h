#pragma once
// The widget's frame loop: once per frame it reads the song's status and
// draws the widget into the canvas the overlay shows.
#include <SDL.h>
#include <cstddef>

struct WidgetView {
    void *canvas;       // the mapped canvas file
    size_t canvasSize;  // bytes: width x height x 4
    int width;
    int height;
    int periodMs;
};

// Builds the picture shown while no song status exists: the theme's or the
// package's "music_default.png", else a drawn disabled widget. Start-up.
void widget_view_build_disabled(const WidgetView &view);

// One frame as the loop makes it (without the pause after it).
void widget_view_frame(const WidgetView &view);

// Starts and stops the frame loop thread; the surfaces and the skin are
// made by the caller before and released after.
int widget_view_start(const WidgetView &view);
void widget_view_stop();

// The frame being drawn and the disabled picture, canvas-sized.
extern SDL_Surface *sSurface;
extern SDL_Surface *sDisabledSurface;
