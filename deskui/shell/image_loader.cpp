#include "deskui/shell/image_loader.h"

#include "common/logger.h"
#include "deskui/shell/lru_cache.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/theme.h"

#include <SDL2/SDL_image.h>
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
    return std::string(themePath ? themePath : "") + '\n' + name;
}

// The blue-first orders of 32-bit pixels (XBGR, BGRX, ABGR, BGRA).
bool blueFirst(const SDL_PixelFormat *format)
{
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
    if (sMissing.size() >= kMaxMissing)
        sMissing.clear();
    sMissing.insert(missingKey(themePath, name));
}

void forgetMissingImages()
{
    std::lock_guard<std::mutex> hold(sMissingLock);
    sMissing.clear();
}

uint32_t *resizeBilinear_cpu(uint32_t *src, uint32_t *dst, int srcWidth, int srcHeight, int dstWidth, int dstHeight,
                             int swapRedBlue)
{
    if (!src || !dst || srcWidth < 1 || srcHeight < 1 || dstWidth < 1 || dstHeight < 1)
        return dst;
    float xRatio = static_cast<float>(srcWidth - 1) / dstWidth;
    float yRatio = static_cast<float>(srcHeight - 1) / dstHeight;
    for (int y = 0; y < dstHeight; ++y) {
        float fy = y * yRatio;
        int iy = static_cast<int>(fy);
        float dy = fy - iy;
        // A source one pixel high has no lower neighbour: it samples itself.
        int iyBelow = iy + 1 < srcHeight ? iy + 1 : iy;
        uint32_t *out = dst + static_cast<size_t>(y) * dstWidth;
        for (int x = 0; x < dstWidth; ++x) {
            float fx = x * xRatio;
            int ix = static_cast<int>(fx);
            float dx = fx - ix;
            int ixRight = ix + 1 < srcWidth ? ix + 1 : ix;
            uint32_t a = src[static_cast<size_t>(iy) * srcWidth + ix];
            uint32_t b = src[static_cast<size_t>(iy) * srcWidth + ixRight];
            uint32_t c = src[static_cast<size_t>(iyBelow) * srcWidth + ix];
            uint32_t d = src[static_cast<size_t>(iyBelow) * srcWidth + ixRight];
            uint32_t pixel = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                float A = (a >> shift) & 0xff, B = (b >> shift) & 0xff;
                float C = (c >> shift) & 0xff, D = (d >> shift) & 0xff;
                float value = D * dx * dy + C * (1 - dx) * dy + (1 - dy) * (B * dx + A * (1 - dx));
                pixel |= (static_cast<uint32_t>(value) & 0xff) << shift;
            }
            if (swapRedBlue)
                pixel = (pixel & 0xff00ff00) | ((pixel & 0xff) << 16) | ((pixel >> 16) & 0xff);
            out[x] = pixel;
        }
    }
    return dst;
}

SDL_Surface *decodeImageSpecSized(const char *path, int width, int height, const char *fallback, bool useFallback)
{
    if (width < 1 || height < 1)
        return nullptr;
    SDL_Surface *image = path ? IMG_Load(path) : nullptr;
    if (!image && useFallback && fallback)
        image = open_image(gThemePath, fallback);
    if (!image)
        return nullptr;
    if (image->w == width && image->h == height && image->format->BytesPerPixel == 4)
        return image;

    SDL_Surface *scaled = createArgbSurface(width, height);
    if (!scaled) {
        SDL_FreeSurface(image);
        return nullptr;
    }
    oprintf("thumb3bytes pixel %d\n", image->format->BytesPerPixel);
    if (image->format->BytesPerPixel != 4 || !packedRows(image)) {
        SDL_Surface *copy = convertToBPP32Surface(image);
        if (copy == image) {
            SDL_FreeSurface(image);
            SDL_FreeSurface(scaled);
            return nullptr;
        }
        image = copy;
    }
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
    if (isKnownMissingImage(gThemePath, name))
        return nullptr;
    OrvaniSurface *surface = LoadOrvaniSurface(gThemePath, name);
    if (!surface) {
        oprintf("theme image %s missing\n", name);
        rememberMissingImage(gThemePath, name);
        return nullptr;
    }
    gIconCache.put(name, surface);
    return surface;
}
