/*
 * Wraps one renderer texture, plus an optional memory image of it, and both are freed with the
 * object. The blend and alpha calls pass straight to SDL and hand back its result code. Drawing
 * goes to the screen, or to the global sTargetTexture when one is set, and the renderer is
 * switched back to the screen afterwards. Reading pixels renders the texture into a scratch target
 * of the wanted size and keeps the result in mPixels, which a later request for the same size gets
 * back without rendering.
 */
#include "deskui/shell/orvani_surface.h"

#include "common/logger.h"
#include "deskui/shell/screen.h"

SDL2OrvaniSurface::SDL2OrvaniSurface(SDL_Texture *texture, SDL_Surface *pixels)
    : mTexture(texture), mPixels(pixels)
{
    SDL_QueryTexture(mTexture, nullptr, nullptr, &mWidth, &mHeight);
}

SDL2OrvaniSurface::~SDL2OrvaniSurface()
{
    if (mTexture)
        SDL_DestroyTexture(mTexture);
    if (mPixels)
        SDL_FreeSurface(mPixels);
}

int SDL2OrvaniSurface::setBlendMode(SDL_BlendMode mode)
{
    return SDL_SetTextureBlendMode(mTexture, mode);
}

int SDL2OrvaniSurface::setAlpha(uint8_t alpha)
{
    return SDL_SetTextureAlphaMod(mTexture, alpha);
}

int SDL2OrvaniSurface::getBlendMode(SDL_BlendMode *out)
{
    return SDL_GetTextureBlendMode(mTexture, out);
}

int SDL2OrvaniSurface::getAlpha(uint8_t *out)
{
    return SDL_GetTextureAlphaMod(mTexture, out);
}

int SDL2OrvaniSurface::render(SDL_Rect *src, SDL_Rect *dst, bool ownSize, const char *dumpBmp)
{
    SDL_Rect sized;
    // With a null dst the flag has no effect and the copy fills the target. The local rectangle
    // leaves the caller's one unchanged.
    if (ownSize && dst) {
        sized = {dst->x, dst->y, mWidth, mHeight};
        dst = &sized;
    }
    if (!sTargetTexture)
        return SDL_RenderCopy(gRenderer, mTexture, src, dst);

    // Never leave the renderer pointed at an off-screen texture: the frame
    // loop and every other drawer assume the screen.
    SDL_SetRenderTarget(gRenderer, sTargetTexture);
    int rc = SDL_RenderCopy(gRenderer, mTexture, src, dst);
    // The read has to come before the target is reset below, since SDL reads from the current
    // target. The direct path above returns earlier and saves no picture.
    if (dumpBmp) {
        SDL_Surface *shot = createArgbSurface(sWidth, sHeight);
        if (shot) {
            if (SDL_RenderReadPixels(gRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0)
                SDL_SaveBMP_RW(shot, SDL_RWFromFile(dumpBmp, "wb"), 1);
            SDL_FreeSurface(shot);
        }
    }
    if (rc != 0)
        oprintf("SDL_RenderCopy fail : %s\n", SDL_GetError());
    SDL_SetRenderTarget(gRenderer, nullptr);
    return rc;
}

uint32_t *SDL2OrvaniSurface::getPixels(int *pitch, int *bytesPerPixel, int *maxWidth, int *maxHeight)
{
    Uint32 format;
    int width, height;
    if (SDL_QueryTexture(mTexture, &format, nullptr, &width, &height) != 0) {
        oprintf("SDL_QueryTexture fail : %s\n", SDL_GetError());
        return nullptr;
    }
    mWidth = width;
    mHeight = height;

    int copyWidth = width, copyHeight = height;
    if (maxWidth && maxHeight && *maxWidth > 0 && *maxHeight > 0) {
        // The box is rewritten with the final size at the end, so passing the same variables again
        // hits this path. A 1280x720 texture in a 640x640 box gives 640x360, and the next call
        // asks for exactly that.
        if (mPixels && mPixels->w == *maxWidth && mPixels->h == *maxHeight) {
            if (pitch)
                *pitch = mPixels->pitch;
            if (bytesPerPixel)
                *bytesPerPixel = mPixels->format->BytesPerPixel;
            return static_cast<uint32_t *>(mPixels->pixels);
        }
        // The larger ratio wins so that both sides fit. Small pictures grow: 100x50 in a 400x400
        // box has ratios 0.25 and 0.125 and becomes 400x200.
        float scale = static_cast<float>(width) / *maxWidth;
        float scaleY = static_cast<float>(height) / *maxHeight;
        if (scaleY > scale)
            scale = scaleY;
        copyWidth = static_cast<int>(width * (1 / scale));
        copyHeight = static_cast<int>(height * (1 / scale));
        oprintf("getPixels %dx%d -> %dx%d max(%dx%d)\n", width, height, copyWidth, copyHeight, *maxWidth, *maxHeight);
    }
    // Truncation can reduce a side to nothing: 2000x1 in a 100x100 box would be 100x0.
    if (copyWidth < 1 || copyHeight < 1)
        return nullptr;

    SDL_Texture *scratch = SDL_CreateTexture(gRenderer, format, SDL_TEXTUREACCESS_TARGET, copyWidth, copyHeight);
    if (!scratch) {
        oprintf("SDL_CreateTexture fail : %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_Surface *copy = createArgbSurface(copyWidth, copyHeight);
    if (!copy) {
        SDL_DestroyTexture(scratch);
        return nullptr;
    }
    SDL_Texture *oldTarget = SDL_GetRenderTarget(gRenderer);
    SDL_Rect oldViewport;
    SDL_RenderGetViewport(gRenderer, &oldViewport);
    SDL_SetRenderTarget(gRenderer, scratch);
    SDL_Rect box = {0, 0, copyWidth, copyHeight};
    SDL_RenderSetViewport(gRenderer, &box);
    SDL_RenderCopy(gRenderer, mTexture, nullptr, &box);
    SDL_RenderReadPixels(gRenderer, &box, SDL_PIXELFORMAT_ARGB8888, copy->pixels, copy->pitch);
    SDL_SetRenderTarget(gRenderer, oldTarget);
    SDL_RenderSetViewport(gRenderer, oldTarget ? &oldViewport : nullptr);
    SDL_DestroyTexture(scratch);

    // The old image goes only once the new one exists, so the early failures above leave
    // previously returned pixels valid.
    if (mPixels)
        SDL_FreeSurface(mPixels);
    mPixels = copy;
    if (pitch)
        *pitch = copy->pitch;
    if (bytesPerPixel)
        *bytesPerPixel = 4;
    if (maxWidth)
        *maxWidth = copyWidth;
    if (maxHeight)
        *maxHeight = copyHeight;
    return static_cast<uint32_t *>(copy->pixels);
}

void release_surface(void *surface)
{
    // The void pointer must have been made from an OrvaniSurface pointer. The virtual destructor
    // then frees the texture and pixels.
    delete static_cast<OrvaniSurface *>(surface);
}

void release_orvanisurface(void *surface)
{
    delete static_cast<OrvaniSurface *>(surface);
}
