#pragma once
// Images and fonts of the overlay: theme resources looked up in the theme
// folder and then under their bare name (relative to the daemon's working
// directory), and files named by toasts and widgets, opened only when they
// are regular files of a sensible size.
#include "osd_layers.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

// A theme image: "<theme>/<name>" when the theme folder is absolute, else,
// or when that fails, the bare name. Null when neither loads.
SDL_Surface *osd_ui_load_pic(const char *theme, const char *name);
// The largest picture the overlay decodes. It draws its pictures unscaled on
// a 1280 x 720 screen (the quick menu's background is one screen), so a side
// beyond 4096 is never seen whole, and 4 Mi pixels (16 MiB decoded, four and
// a half screens) is far above any picture it shows; a file claiming more
// would make it allocate that much before a pixel is read.
constexpr int kOsdMaxImageSide = 4096;
constexpr long long kOsdMaxImagePixels = 1LL << 22;
bool osd_image_size_allowed(int width, int height);

// A picture file's bytes decoded and converted to ARGB8888; null (with a log
// line naming it) when they hold no PNG, JPEG or BMP picture or its header
// claims one beyond the sizes above.
SDL_Surface *osd_decode_image(const unsigned char *bytes, size_t length, const char *name);
// An image from exactly this path, converted to ARGB8888; null (with a log
// line) when the path is no regular file, holds no PNG, JPEG or BMP picture,
// or its header claims a picture beyond the sizes above.
SDL_Surface *osd_load_image_file(const char *path);
// A TrueType font from exactly this path; null (with a log line) when the
// path is no regular file or holds no font.
TTF_Font *osd_load_font_file(const char *path, int pointSize);
// A 1280 x 720 ARGB surface over a canvas region's pixels (not owned),
// cleared; null when the canvas has no memory.
SDL_Surface *osd_canvas_surface(OsdCanvas canvas);

// Frees a surface or font and clears the pointer.
void osd_free_surface(SDL_Surface **surface);
void osd_free_font(TTF_Font **font);
