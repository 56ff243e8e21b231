/*
 * Holds the global window and renderer and makes the surfaces that are drawn with them. ScreenInit
 * has to succeed before anything else here is used, and ScreenUpdateAndFlip ends each frame.
 * SetRenderTarget merely records a texture; the surface's render method binds it around its own
 * copy.
 */
#include "deskui/shell/screen.h"

#include "common/logger.h"
#include "deskui/shell/test_hook.h"

#include <cstdio>

SDL_Window *sWindow = nullptr;
SDL_Renderer *gRenderer = nullptr;
int sWidth = 1280;
int sHeight = 720;
int sRotate = 0;
SDL_Texture *sTargetTexture = nullptr;

int ScreenInit()
{
    oprintf("ScreenInit %dx%d %d, rotate=%d\n", sWidth, sHeight, 32, sRotate);
    // SDL picks a texture's filtering when the texture is created, so the hint is set before there
    // are any.
    if (!SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1")) {
        printf("[Warning]: Linear texture filtering not enabled!");
        fflush(stdout);
    }
    sWindow = SDL_CreateWindow("Main", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, sWidth, sHeight,
                               SDL_WINDOW_SHOWN);
    if (!sWindow)
        return -1;
    gRenderer = SDL_CreateRenderer(sWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!gRenderer) {
        // A machine without a GPU still runs the menu, only slower.
        oprintf("accelerated renderer unavailable (%s), using the software renderer\n", SDL_GetError());
        gRenderer = SDL_CreateRenderer(sWindow, -1, SDL_RENDERER_SOFTWARE);
    }
    oprintf("window=%p, renderer=%p\n", static_cast<void *>(sWindow), static_cast<void *>(gRenderer));
    if (!gRenderer)
        return -1;
    oprintf("screen inited\n");
    return 0;
}

void ScreenUninit()
{
    // The renderer goes before the window it belongs to, and SDL destroys its textures along with
    // it. Surfaces should therefore be deleted before this call. Clearing the pointers makes a
    // repeated call do nothing.
    if (gRenderer) {
        SDL_DestroyRenderer(gRenderer);
        gRenderer = nullptr;
    }
    if (sWindow) {
        SDL_DestroyWindow(sWindow);
        sWindow = nullptr;
    }
}

SDL_Surface *createArgbSurface(int width, int height)
{
    // The masks match SDL_PIXELFORMAT_ARGB8888, so SDL_RenderReadPixels can write in that format
    // straight into the surface's memory.
    return SDL_CreateRGBSurface(0, width, height, 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000);
}

OrvaniSurface *CreateSurface(int width, int height)
{
    SDL_Texture *texture =
        SDL_CreateTexture(gRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!texture) {
        oprintf("Unable to create texture: %s\n", SDL_GetError());
        return nullptr;
    }
    return new SDL2OrvaniSurface(texture, nullptr);
}

OrvaniSurface *ScreenSnapshot()
{
    SDL_Surface *shot = createArgbSurface(sWidth, sHeight);
    if (!shot)
        return nullptr;
    // This reads the current target and has to happen before the frame is presented, because SDL
    // does not keep the back buffer's contents after that.
    if (SDL_RenderReadPixels(gRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) != 0) {
        oprintf("SDL_RenderReadPixels fail : %s\n", SDL_GetError());
        SDL_FreeSurface(shot);
        return nullptr;
    }
    SDL_Texture *texture = SDL_CreateTextureFromSurface(gRenderer, shot);
    if (!texture) {
        SDL_FreeSurface(shot);
        return nullptr;
    }
    // The surface takes over shot, so getPixels can return it directly when asked for the screen's
    // size.
    return new SDL2OrvaniSurface(texture, shot);
}

int SetRenderTarget(OrvaniSurface *surface)
{
    // The cast requires a SDL2OrvaniSurface. The texture is only borrowed, so reset the target to
    // null before deleting that surface.
    sTargetTexture = surface ? static_cast<SDL2OrvaniSurface *>(surface)->texture() : nullptr;
    return 0;
}

int ScreenUpdateAndFlip()
{
    // What a test asked to see is read back before the frame is handed over,
    // while the renderer still holds it.
    if (gTestHookEnabled)
        testHookBeforePresent();
    SDL_RenderPresent(gRenderer);
    return 0;
}

SDL_Surface *convertToBPP32Surface(SDL_Surface *in)
{
    SDL_Surface *copy = createArgbSurface(in->w, in->h);
    // The caller must go on with the returned pointer in either case and free just that one.
    if (!copy)
        return in;
    SDL_BlitSurface(in, nullptr, copy, nullptr);
    oprintf("copy %dx%d %d:%d->%dx%d %d:%d\n", in->w, in->h, in->pitch, in->format->BytesPerPixel, copy->w, copy->h,
            copy->pitch, copy->format->BytesPerPixel);
    SDL_FreeSurface(in);
    return copy;
}
