#include "osd_premultiply.h"

#include <cstdint>

namespace {
// x * a / 255, rounded, for bytes.
inline uint32_t scale(uint32_t x, uint32_t a)
{
    uint32_t t = x * a + 128;
    return (t + (t >> 8)) >> 8;
}
} // namespace

void osd_premultiply_area(SDL_Surface *surface, const SDL_Rect &area)
{
    if (!surface || surface->format->BytesPerPixel != 4)
        return;
    SDL_Rect inside;
    SDL_Rect whole{0, 0, surface->w, surface->h};
    if (!SDL_IntersectRect(&area, &whole, &inside))
        return;
    for (int y = inside.y; y < inside.y + inside.h; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(surface->pixels) + size_t(y) * surface->pitch);
        for (int x = inside.x; x < inside.x + inside.w; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            if (a == 255)
                continue;
            row[x] = a == 0 ? 0
                            : a << 24 | scale((p >> 16) & 255, a) << 16 | scale((p >> 8) & 255, a) << 8 |
                                  scale(p & 255, a);
        }
    }
}

void osd_copy_premultiplied(SDL_Surface *picture, SDL_Surface *canvas, int x, int y)
{
    if (!picture || !canvas)
        return;
    SDL_Rect at{x, y, picture->w, picture->h};
    SDL_BlendMode mode;
    SDL_GetSurfaceBlendMode(picture, &mode);
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(picture, nullptr, canvas, &at);
    SDL_SetSurfaceBlendMode(picture, mode);
    osd_premultiply_area(canvas, SDL_Rect{x, y, picture->w, picture->h});
}
