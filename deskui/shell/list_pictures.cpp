/*
 * Makes scaled textures from decoded images or from the pixels a surface has kept, and works out
 * the size of a preview. Both picture functions run through scaledArgb and then textureOf, each of
 * which takes over the image it is given and frees it, on failure too. A null from one step passes
 * through the next, so callers only have to test the final result.
 */
#include "deskui/shell/list_pictures.h"

#include "common/logger.h"
#include "deskui/shell/image_loader.h"
#include "deskui/shell/screen.h"


namespace {
constexpr int kPreviewW = 390;
constexpr int kPreviewH = 570;

// A 32-bit ARGB copy of image scaled to width x height with the menu's
// bilinear scaler, the way sized picture loads are made; image is freed.
SDL_Surface *scaledArgb(SDL_Surface *image, int width, int height)
{
    if (!image)
        return nullptr;
    if (width < 1 || height < 1) {
        SDL_FreeSurface(image);
        return nullptr;
    }
    oprintf("thumb3bytes pixel %d\n", image->format->BytesPerPixel);
    // The scaler gets no pitch, so rows must be 4 bytes per pixel without padding; anything else
    // is converted first.
    if (image->format->BytesPerPixel != 4 || image->pitch != image->w * 4) {
        SDL_Surface *copy = convertToBPP32Surface(image);
        // Getting the same surface back means nothing was converted, and its layout would still
        // not suit the scaler.
        if (copy == image) {
            SDL_FreeSurface(image);
            return nullptr;
        }
        image = copy;
    }
    SDL_Surface *scaled = createArgbSurface(width, height);
    if (scaled) {
        // Packed orders above 4 are SDL's BGR family: ABGR8888 has order 7 and sets the flag,
        // ARGB8888 has order 3 and does not.
        const bool blueFirst = SDL_PIXELTYPE(image->format->format) == SDL_PIXELTYPE_PACKED32 &&
                               SDL_PIXELORDER(image->format->format) > 4;
        SDL_LockSurface(image);
        resizeBilinear_cpu(static_cast<uint32_t *>(image->pixels), static_cast<uint32_t *>(scaled->pixels), image->w,
                           image->h, width, height, blueFirst ? 1 : 0);
        SDL_UnlockSurface(image);
    }
    SDL_FreeSurface(image);
    return scaled;
}

OrvaniSurface *textureOf(SDL_Surface *image, bool keepPixels)
{
    if (!image)
        return nullptr;
    // The texture holds its own copy of the pixels, so the image can be freed right after.
    SDL_Texture *texture = SDL_CreateTextureFromSurface(gRenderer, image);
    if (!texture) {
        SDL_FreeSurface(image);
        return nullptr;
    }
    if (!keepPixels) {
        SDL_FreeSurface(image);
        image = nullptr;
    }
    return new SDL2OrvaniSurface(texture, image);
}
} // namespace

OrvaniSurface *listPictureFromImage(SDL_Surface *image, int width, int height)
{
    return textureOf(scaledArgb(image, width, height), false);
}

OrvaniSurface *scaledCopyOfSurface(OrvaniSurface *surface, int width, int height)
{
    if (!surface || width < 1 || height < 1)
        return nullptr;
    int pitch = 0, bytesPerPixel = 0;
    uint32_t *pixels = surface->getPixels(&pitch, &bytesPerPixel, nullptr, nullptr);
    if (!pixels || bytesPerPixel != 4)
        return nullptr;
    // The view only borrows the surface's pixels, and freeing it leaves them alone. The converted
    // copy is needed because scaledArgb frees its input.
    SDL_Surface *view = SDL_CreateRGBSurfaceWithFormatFrom(pixels, surface->getWidth(), surface->getHeight(), 32,
                                                           pitch, SDL_PIXELFORMAT_ARGB8888);
    if (!view)
        return nullptr;
    SDL_Surface *copy = SDL_ConvertSurfaceFormat(view, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(view);
    return textureOf(scaledArgb(copy, width, height), false);
}

void fitPreviewBox(int sourceW, int sourceH, int *w, int *h)
{
    // Integer arithmetic as the pictures were always fitted; a zero divisor
    // gives an empty box that nothing is drawn into.
    *h = kPreviewH;
    *w = sourceH > 0 ? sourceW * kPreviewH / sourceH : 0;
    // A 1000 x 500 source first gives 1140 x 570, which is too wide and becomes 390 x 195; a 400 x
    // 800 source stays at 285 x 570.
    if (*w > kPreviewW) {
        *w = kPreviewW;
        *h = sourceW > 0 ? sourceH * kPreviewW / sourceW : 0;
    }
    if (*w < 0)
        *w = 0;
    if (*h < 0)
        *h = 0;
}
