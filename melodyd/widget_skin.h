#pragma once
// The widget's skin: its images from the current overlay theme or from the
// package, and its two fonts. Owned by the frame loop (and by start-up and
// shutdown before and after it runs).
#include <SDL.h>
#include <SDL_ttf.h>

enum SkinImage {
    SKIN_BACKGROUND,
    SKIN_VISUAL,
    SKIN_COVER_DEFAULT,
    SKIN_PROGRESS_BG_FOCUSED,
    SKIN_PROGRESS_BG,
    SKIN_PROGRESS_LEFT_FOCUSED,
    SKIN_PROGRESS_LEFT,
    SKIN_PROGRESS_MIDDLE_FOCUSED,
    SKIN_PROGRESS_MIDDLE,
    SKIN_PROGRESS_RIGHT_FOCUSED,
    SKIN_PROGRESS_RIGHT,
    SKIN_PREVIOUS_FOCUSED,
    SKIN_PREVIOUS,
    SKIN_PREVIOUS_DISABLED,
    SKIN_PLAY_FOCUSED,
    SKIN_PLAY,
    SKIN_PLAY_DISABLED,
    SKIN_PAUSE_FOCUSED,
    SKIN_PAUSE,
    SKIN_NEXT_FOCUSED,
    SKIN_NEXT,
    SKIN_NEXT_DISABLED,
    SKIN_IMAGE_COUNT,
};

// The overlay theme folder the menu last named, or empty.
extern char sThemePath[1024];
extern TTF_Font *gFont;
extern TTF_Font *gFontSmall;

// Reads the first line of the menu's theme file into sThemePath and deletes
// the file. False when there was no file.
bool widget_take_theme_file();

// An image by file name: from the theme folder when sThemePath is absolute,
// else (or when that fails) from the package's skin folder. Null when
// neither has it.
SDL_Surface *load_pic(const char *name);

void init_skin();
void uninit_skin();
// The loaded image, or null when it is missing.
SDL_Surface *skin_image(SkinImage image);

// A 32-bit ARGB surface (the canvas's pixels).
SDL_Surface *widget_create_surface(int width, int height);
// The image in the canvas's pixel format, its alpha kept (the image is taken
// over). Blits between surfaces of that format copy opaque pixels exactly
// and cost the least, which counts on a frame loop.
SDL_Surface *widget_to_argb(SDL_Surface *image);
