#include "osd_images.h"

#include "common/logger.h"
#include "common/picture_header.h"
#include "common/whole_file.h"

#include <SDL2/SDL_image.h>
#include <cerrno>
#include <string>
#include <unistd.h>

namespace {
// Larger files are no overlay picture; refusing them keeps a stray path from
// costing the handheld's memory.
constexpr size_t kMaxImageFileSize = 16 << 20;
constexpr size_t kMaxFontFileSize = 64 << 20;

void logRefused(const char *path, size_t limit)
{
    oprintf("%s is no regular file of at most %zu bytes\n", path, limit);
}

// The file at path as a stream that owns the descriptor, when it is a
// regular file no larger than limit.
SDL_RWops *openRegular(const char *path, size_t limit)
{
    size_t size = 0;
    int fd = openRegularFile(path, limit, &size);
    if (fd < 0) {
        if (errno == EINVAL || errno == EFBIG)
            logRefused(path, limit);
        return nullptr;
    }
    FILE *fp = fdopen(fd, "rb");
    if (!fp) {
        close(fd);
        return nullptr;
    }
    SDL_RWops *rw = SDL_RWFromFP(fp, SDL_TRUE);
    if (!rw)
        fclose(fp);
    return rw;
}
} // namespace

bool osd_image_size_allowed(int width, int height)
{
    return width > 0 && height > 0 && width <= kOsdMaxImageSide && height <= kOsdMaxImageSide &&
           static_cast<long long>(width) * height <= kOsdMaxImagePixels;
}

SDL_Surface *osd_decode_image(const unsigned char *bytes, size_t length, const char *name)
{
    // The decoder allocates the whole picture its header claims before it
    // reads a pixel, so the claim is checked first.
    int width = 0, height = 0;
    PictureKind kind;
    if (!pictureHeaderSize(bytes, length, &width, &height, &kind)) {
        oprintf("%s is no image (PNG, JPEG or BMP), not loaded\n", name);
        return nullptr;
    }
    if (!osd_image_size_allowed(width, height)) {
        oprintf("%s claims %dx%d pixels, more than the overlay shows, not loaded\n", name, width, height);
        return nullptr;
    }
    SDL_RWops *rw = SDL_RWFromConstMem(bytes, static_cast<int>(length));
    if (!rw)
        return nullptr;
    // Decoded by the loader of the kind that was checked: left to guess, the
    // library could take the bytes for another kind (an SVG text inside
    // them, say) and draw it at whatever size that kind claims.
    SDL_Surface *image = kind == PictureKind::Png    ? IMG_LoadPNG_RW(rw)
                         : kind == PictureKind::Jpeg ? IMG_LoadJPG_RW(rw)
                                                     : IMG_LoadBMP_RW(rw);
    SDL_RWclose(rw);
    if (!image) {
        oprintf("%s is no image: %s\n", name, IMG_GetError());
        return nullptr;
    }
    SDL_Surface *argb = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(image);
    if (argb)
        SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_BLEND);
    return argb;
}

SDL_Surface *osd_load_image_file(const char *path)
{
    std::string bytes;
    WholeFile read = readWholeFile(path, kMaxImageFileSize, &bytes);
    if (read == WholeFile::Unreadable)
        logRefused(path, kMaxImageFileSize);
    if (read != WholeFile::Read)
        return nullptr;
    return osd_decode_image(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), path);
}

SDL_Surface *osd_ui_load_pic(const char *theme, const char *name)
{
    SDL_Surface *image = nullptr;
    if (theme && theme[0] == '/') {
        std::string path = std::string(theme) + "/" + name;
        oprintf("osd_ui_load_pic load %s\n", path.c_str());
        image = osd_load_image_file(path.c_str());
    }
    if (!image) {
        oprintf("osd_ui_load_pic load %s\n", name);
        image = osd_load_image_file(name);
    }
    if (image)
        oprintf("osd_ui_load_pic: %s=%p\n", name, (void *)image);
    else
        oprintf("osd_ui_load_pic failed: %s\n", name);
    return image;
}

TTF_Font *osd_load_font_file(const char *path, int pointSize)
{
    SDL_RWops *rw = openRegular(path, kMaxFontFileSize);
    if (!rw)
        return nullptr;
    TTF_Font *font = TTF_OpenFontRW(rw, 1, pointSize);
    if (!font)
        oprintf("%s is no font: %s\n", path, TTF_GetError());
    return font;
}

SDL_Surface *osd_canvas_surface(OsdCanvas canvas)
{
    if (!canvas.pixels)
        return nullptr;
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormatFrom(canvas.pixels, kCanvasWidth, kCanvasHeight, 32,
                                                              kCanvasPitch, SDL_PIXELFORMAT_ARGB8888);
    if (surface)
        SDL_FillRect(surface, nullptr, 0);
    return surface;
}

void osd_free_surface(SDL_Surface **surface)
{
    if (*surface)
        SDL_FreeSurface(*surface);
    *surface = nullptr;
}

void osd_free_font(TTF_Font **font)
{
    if (*font)
        TTF_CloseFont(*font);
    *font = nullptr;
}
