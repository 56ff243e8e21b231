#pragma once
// Images and fonts of the overlay: theme resources looked up in the theme
// folder and then under their bare name (relative to the daemon's working
// directory), and files named by toasts and widgets, opened only when they
// are regular files of a sensible size.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

// A theme image: "<theme>/<name>" when the theme folder is absolute, else,
// or when that fails, the bare name. Null when neither loads.
SDL_Surface *osd_ui_load_pic(const char *theme, const char *name);
// An image from exactly this path, converted to ARGB8888; null (with a log
// line) when the path is no regular file or holds no image.
SDL_Surface *osd_load_image_file(const char *path);
// A TrueType font from exactly this path; null (with a log line) when the
// path is no regular file or holds no font.
TTF_Font *osd_load_font_file(const char *path, int pointSize);
// Frees a surface or font and clears the pointer.
void osd_free_surface(SDL_Surface **surface);
void osd_free_font(TTF_Font **font);
