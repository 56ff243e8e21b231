#include "osd_premultiply.h"

#include <cstdint>

namespace {
// The colour of an ARGB pixel times its alpha, each channel rounded as
// c * a / 255: red and blue in one multiplication, green in another.
inline uint32_t premultiplied(uint32_t p)
{
    uint32_t a = p >> 24;
    if (a == 255)
        return p;
    if (a == 0)
        return 0;
    uint32_t rb = (p & 0xff00ffu) * a + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
    uint32_t g = (p & 0xff00u) * a + 0x8000u;
    g = ((g + ((g >> 8) & 0xff00u)) >> 8) & 0xff00u;
    return a << 24 | rb | g;
}

uint32_t *rowOf(SDL_Surface *surface, int y)
{
    return reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(surface->pixels) + size_t(y) * surface->pitch);
}

bool argb(const SDL_Surface *surface)
{
    return surface->format->format == SDL_PIXELFORMAT_ARGB8888;
}
} // namespace

void osd_premultiply_area(SDL_Surface *surface, const SDL_Rect &area)
{
    if (!surface || !argb(surface))
        return;
    SDL_Rect inside;
    SDL_Rect whole{0, 0, surface->w, surface->h};
    if (!SDL_IntersectRect(&area, &whole, &inside))
        return;
    for (int y = inside.y; y < inside.y + inside.h; ++y) {
        uint32_t *row = rowOf(surface, y);
        for (int x = inside.x; x < inside.x + inside.w; ++x)
            row[x] = premultiplied(row[x]);
    }
}

void osd_copy_premultiplied(SDL_Surface *picture, SDL_Surface *canvas, int x, int y)
{
    if (!picture || !canvas)
        return;
    SDL_Rect at{x, y, picture->w, picture->h};
    SDL_Rect whole{0, 0, canvas->w, canvas->h};
    SDL_Rect inside;
    if (argb(picture) && argb(canvas)) {
        // One pass, as it runs on every frame of the quick menu.
        if (!SDL_IntersectRect(&at, &whole, &inside))
            return;
        for (int row = inside.y; row < inside.y + inside.h; ++row) {
            const uint32_t *from = rowOf(picture, row - y) + (inside.x - x);
            uint32_t *to = rowOf(canvas, row) + inside.x;
            for (int i = 0; i < inside.w; ++i)
                to[i] = premultiplied(from[i]);
        }
        return;
    }
    SDL_BlendMode mode;
    SDL_GetSurfaceBlendMode(picture, &mode);
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(picture, nullptr, canvas, &at);
    SDL_SetSurfaceBlendMode(picture, mode);
    osd_premultiply_area(canvas, SDL_Rect{x, y, picture->w, picture->h});
}
