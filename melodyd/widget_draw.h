#pragma once
// One picture of the widget: cover, title, artist, progress bar with times
// and the three buttons with the focus. Frame loop thread only.
#include <SDL.h>
#include <string>

// Draws the widget for a song into a canvas-sized surface. With disabled
// set the buttons show their disabled look.
void drawWidget(SDL_Surface *surface, const std::string &filename, const std::string &status,
                const std::string &title, const std::string &artist, int position, int duration, bool disabled);

// The progress bar at its place, with the focus's look.
void drawProgress(SDL_Surface *surface, int position, int duration, bool focused);

// The picture file beside the song (same name, a picture's extension), or
// empty.
std::string getUserCoverPath(const std::string &path);

// Looks for the song's cover unless it is cached (so, while a song has
// none, on every call). Returns a number that changes whenever the cached
// cover does.
int widget_cover_update(const std::string &filename);

// The largest cover decoded: it is shown at 90 x 90, and a side of 4096
// (64 MiB decoded) is well above the largest album art; a file claiming
// more (a few bytes can claim 30000 x 30000) is refused with a log line.
constexpr int kCoverMaxSide = 4096;
constexpr size_t kCoverMaxFileBytes = 16 << 20;
// A cover file decoded (PNG, JPEG or BMP within the bounds above), or null.
SDL_Surface *widget_decode_cover(const char *file);

// A cover scaled to fit the 90 x 90 square (32-bit ARGB); takes the image
// and returns the scaled one (or the image itself when it already fits).
SDL_Surface *widget_fit_cover(SDL_Surface *image);

// Forgets the cached cover and texts (at shutdown).
void widget_draw_release();
