#pragma once
// Pictures for the screen beyond the theme lookup of theme.h: pictures scaled
// once to their display box (game thumbnails, app and store icons), the
// bilinear scaler behind them, and the theme icon cache.
//
// Textures belong to the user-interface thread. A worker thread decodes and
// scales with decodeImageSpecSized, which makes a plain memory surface, and
// hands that over; the user-interface thread turns it into a texture with
// makeOrvaniSurface.
#include "common/bilinear_scale.h"
#include "deskui/shell/orvani_surface.h"

#include <SDL2/SDL.h>
#include <cstddef>
#include <cstdint>

// Loads path scaled to exactly width x height; when path cannot be decoded
// and useFallback is set, the theme image fallback instead. Null when nothing
// could be loaded. User-interface thread.
OrvaniSurface *LoadOrvaniSurfaceSpecSized(const char *path, int width, int height, const char *fallback,
                                          bool useFallback);
// The same decode and scale into a 32-bit ARGB memory surface; safe on any
// thread. The caller owns the result.
SDL_Surface *decodeImageSpecSized(const char *path, int width, int height, const char *fallback, bool useFallback);
// A picture that came from outside (a store server's icon) loaded as
// LoadOrvaniSurfaceSpecSized does, decoded only when its header claims at
// most kDownloadedPictureMaxSide pixels a side (decodeCheckedPicture); the
// theme image fallback otherwise. User-interface thread.
constexpr int kDownloadedPictureMaxSide = 1024;
constexpr size_t kDownloadedPictureMaxBytes = 1 << 20;
OrvaniSurface *LoadDownloadedSurfaceSized(const char *path, int width, int height, const char *fallback);
// A texture surface that keeps image (taken over, 32-bit or converted); null
// (image freed) when no texture can be made. User-interface thread.
OrvaniSurface *makeOrvaniSurface(SDL_Surface *image);


// The theme image name, cached in gIconCache (which owns it); null when the
// name is null or the image exists neither in the theme nor the built-in
// resources. A missing image is remembered for the current theme folder, so
// it is not looked for again on every frame.
OrvaniSurface *getIconFromCache(const char *name);

// The memory of pictures known to be missing, keyed by the theme folder and
// the name. Shared by the icon and background loaders; thread-safe.
bool isKnownMissingImage(const char *themePath, const char *name);
void rememberMissingImage(const char *themePath, const char *name);
void forgetMissingImages();
