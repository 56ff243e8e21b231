/*
 * Turns picture files into surfaces of an exact size and hands out theme icons by name. The sized
 * loaders differ in how they decode: downloaded pictures go through decodeCheckedPicture, others
 * through loadPictureFile. Either can fall back to an image of the current theme, and scaledTo
 * then brings the result to size. getIconFromCache tries the icon cache, then the names known to
 * be missing, and only then loads the image.
 */
#include "deskui/shell/image_loader.h"

#include "common/logger.h"
#include "deskui/shell/checked_picture.h"
#include "deskui/shell/lru_cache.h"
#include "deskui/shell/picture_file.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/theme.h"

#include <mutex>
#include <set>
#include <string>

namespace {
// A theme names a few dozen images; far more misses mean a caller asks for
// changing names (game pictures), which must not grow the memory for ever.
constexpr size_t kMaxMissing = 512;

std::mutex sMissingLock;
std::set<std::string> sMissing;

std::string missingKey(const char *themePath, const char *name)
{
    // The theme path is part of the key, so a name missing in one theme is still looked for in
    // another.
    return std::string(themePath ? themePath : "") + '\n' + name;
}

// The blue-first orders of 32-bit pixels (XBGR, BGRX, ABGR, BGRA).
bool blueFirst(const SDL_PixelFormat *format)
{
    // SDL numbers the red-first orders 1 to 4, so ARGB (3) fails and ABGR (7) passes.
    return SDL_PIXELTYPE(format->format) == SDL_PIXELTYPE_PACKED32 && SDL_PIXELORDER(format->format) > 4;
}

// Pixels of a surface as packed rows (the scaler walks width-long rows).
bool packedRows(SDL_Surface *image)
{
    return image->pitch == image->w * 4;
}
} // namespace

bool isKnownMissingImage(const char *themePath, const char *name)
{
    std::lock_guard<std::mutex> hold(sMissingLock);
    return sMissing.count(missingKey(themePath, name)) != 0;
}

void rememberMissingImage(const char *themePath, const char *name)
{
    std::lock_guard<std::mutex> hold(sMissingLock);
    // Dropping the whole set costs little: a forgotten name is looked up once more and remembered
    // again.
    if (sMissing.size() >= kMaxMissing)
        sMissing.clear();
    sMissing.insert(missingKey(themePath, name));
}

void forgetMissingImages()
{
    std::lock_guard<std::mutex> hold(sMissingLock);
    sMissing.clear();
}

namespace {
// The picture scaled to exactly width x height as a 32-bit surface; image is
// taken over.
SDL_Surface *scaledTo(SDL_Surface *image, int width, int height)
{
    // From here on image is either returned or freed on every path, so the caller must not touch
    // it after the call.
    if (image->w == width && image->h == height && image->format->BytesPerPixel == 4)
        return image;

    SDL_Surface *scaled = createArgbSurface(width, height);
    if (!scaled) {
        SDL_FreeSurface(image);
        return nullptr;
    }
    oprintf("thumb3bytes pixel %d\n", image->format->BytesPerPixel);
    // The scaler reads 32-bit pixels in rows without padding. A 24-bit picture, or a 10 pixel wide
    // one with a pitch of 48 instead of 40, is converted first.
    if (image->format->BytesPerPixel != 4 || !packedRows(image)) {
        SDL_Surface *copy = convertToBPP32Surface(image);
        // Getting the same surface back counts as a failed conversion; its pixels would not suit
        // the scaler.
        if (copy == image) {
            SDL_FreeSurface(image);
            SDL_FreeSurface(scaled);
            return nullptr;
        }
        image = copy;
    }
    // A picture that had the right size but the wrong depth is finished after the conversion, and
    // the empty target is dropped.
    if (image->w == width && image->h == height) {
        SDL_FreeSurface(scaled);
        return image;
    }
    SDL_LockSurface(image);
    resizeBilinear_cpu(static_cast<uint32_t *>(image->pixels), static_cast<uint32_t *>(scaled->pixels), image->w,
                       image->h, width, height, blueFirst(image->format) ? 1 : 0);
    SDL_UnlockSurface(image);
    SDL_FreeSurface(image);
    return scaled;
}
} // namespace

SDL_Surface *decodeImageSpecSized(const char *path, int width, int height, const char *fallback, bool useFallback)
{
    if (width < 1 || height < 1)
        return nullptr;
    SDL_Surface *image = path ? loadPictureFile(path) : nullptr;
    // The fallback needs both useFallback and a name; it is scaled like the picture it replaces.
    if (!image && useFallback && fallback)
        image = open_image(gThemePath, fallback);
    if (!image)
        return nullptr;
    return scaledTo(image, width, height);
}

OrvaniSurface *LoadDownloadedSurfaceSized(const char *path, int width, int height, const char *fallback)
{
    if (width < 1 || height < 1)
        return nullptr;
    // The fallback below skips the header check, since it comes from the theme and not from the
    // download.
    SDL_Surface *image = decodeCheckedPicture(path, kDownloadedPictureMaxSide, kDownloadedPictureMaxBytes);
    if (!image && fallback)
        image = open_image(gThemePath, fallback);
    return image ? makeOrvaniSurface(scaledTo(image, width, height)) : nullptr;
}

OrvaniSurface *LoadOrvaniSurfaceSpecSized(const char *path, int width, int height, const char *fallback,
                                          bool useFallback)
{
    return makeOrvaniSurface(decodeImageSpecSized(path, width, height, fallback, useFallback));
}

OrvaniSurface *getIconFromCache(const char *name)
{
    if (!name)
        return nullptr;
    if (auto *cached = static_cast<OrvaniSurface *>(gIconCache.get(name)))
        return cached;
    // Spares a lookup on disk and a log line each time a page asks again for an icon the theme
    // lacks.
    if (isKnownMissingImage(gThemePath, name))
        return nullptr;
    OrvaniSurface *surface = LoadOrvaniSurface(gThemePath, name);
    if (!surface) {
        oprintf("theme image %s missing\n", name);
        rememberMissingImage(gThemePath, name);
        return nullptr;
    }
    // Cache and caller now share this surface, and later calls return it again, so a caller that
    // freed it would leave the cache with a dead pointer.
    gIconCache.put(name, surface);
    return surface;
}
