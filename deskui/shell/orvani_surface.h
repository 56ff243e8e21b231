#pragma once
#include <SDL2/SDL.h>
#include <cstdint>

// A picture on the screen: a texture of the menu's one renderer.
class OrvaniSurface {
public:
    virtual ~OrvaniSurface() = default;
    virtual int setBlendMode(SDL_BlendMode mode) = 0;
    virtual int setAlpha(uint8_t alpha) = 0;
    virtual int getBlendMode(SDL_BlendMode *out) = 0;
    virtual int getAlpha(uint8_t *out) = 0;
    // Copies src (null: all) to dst (null: the whole target) of the current
    // target; with ownSize the copy keeps dst's position and the surface's
    // size. dumpBmp, when given, saves the target afterwards (debugging aid).
    virtual int render(SDL_Rect *src, SDL_Rect *dst, bool ownSize = false, const char *dumpBmp = nullptr) = 0;
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    // The texture read back as 32-bit pixels, scaled to fit the box when one
    // is given; valid until the next call or the surface's destruction.
    virtual uint32_t *getPixels(int *pitch, int *bytesPerPixel, int *maxWidth, int *maxHeight) = 0;
};

class SDL2OrvaniSurface : public OrvaniSurface {
public:
    // Takes over both; pixels (the memory image the texture came from) may be null.
    SDL2OrvaniSurface(SDL_Texture *texture, SDL_Surface *pixels);
    ~SDL2OrvaniSurface() override;
    SDL2OrvaniSurface(const SDL2OrvaniSurface &) = delete;
    SDL2OrvaniSurface &operator=(const SDL2OrvaniSurface &) = delete;

    int setBlendMode(SDL_BlendMode mode) override;
    int setAlpha(uint8_t alpha) override;
    int getBlendMode(SDL_BlendMode *out) override;
    int getAlpha(uint8_t *out) override;
    int render(SDL_Rect *src, SDL_Rect *dst, bool ownSize = false, const char *dumpBmp = nullptr) override;
    int getWidth() override { return mWidth; }
    int getHeight() override { return mHeight; }
    uint32_t *getPixels(int *pitch, int *bytesPerPixel, int *maxWidth, int *maxHeight) override;

    SDL_Texture *texture() const { return mTexture; }

private:
    SDL_Texture *mTexture;
    SDL_Surface *mPixels;
    int mWidth = 0;
    int mHeight = 0;
};

// Release callbacks of the caches: delete the surface; null is ignored.
void release_surface(void *surface);
void release_orvanisurface(void *surface);
