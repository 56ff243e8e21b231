#include "osd_images.h"

#include "common/logger.h"

#include <SDL2/SDL_image.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Larger files are no overlay picture; refusing them keeps a stray path from
// costing the handheld's memory.
constexpr off_t kMaxImageFileSize = 16 << 20;
constexpr off_t kMaxFontFileSize = 64 << 20;

// The file at path opened read-only when it is a regular file no larger than
// limit; the stream then owns the descriptor. Opening without blocking keeps
// a FIFO in its place from stopping the daemon.
SDL_RWops *openRegular(const char *path, off_t limit)
{
    if (!path || !path[0])
        return nullptr;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit) {
        oprintf("%s is no regular file of at most %lld bytes\n", path, (long long)limit);
        close(fd);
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

SDL_Surface *osd_load_image_file(const char *path)
{
    SDL_RWops *rw = openRegular(path, kMaxImageFileSize);
    if (!rw)
        return nullptr;
    SDL_Surface *image = IMG_Load_RW(rw, 1);
    if (!image) {
        oprintf("%s is no image: %s\n", path, IMG_GetError());
        return nullptr;
    }
    SDL_Surface *argb = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(image);
    if (argb)
        SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_BLEND);
    return argb;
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
