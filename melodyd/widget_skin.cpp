/*
 * Loads the widget's pictures and fonts and hands them out by index until uninit_skin frees them.
 * The theme path is taken first, since init_skin looks there before the package's own skin folder.
 * Pictures are converted to the canvas's ARGB layout once at loading, so that frames need no
 * conversion.
 */
#include "widget_skin.h"

#include "widget_paths.h"

#include "common/logger.h"

#include <SDL_image.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

char sThemePath[1024];
TTF_Font *gFont;
TTF_Font *gFontSmall;

namespace {
constexpr int kFontSize = 24;
constexpr int kSmallFontSize = 18;

// The order must match SkinImage, whose values index both this table and sImages.
const char *const kImageNames[SKIN_IMAGE_COUNT] = {
    "block4x2.png",
    "block-music-visual.png",
    "widget-cover-default.png",
    "progress-bg-f.png",
    "progress-bg-n.png",
    "progress-slider-left-f.png",
    "progress-slider-left-n.png",
    "progress-slider-middle-f.png",
    "progress-slider-middle-n.png",
    "progress-slider-right-f.png",
    "progress-slider-right-n.png",
    "btn-prev-f.png",
    "btn-prev-n.png",
    "btn-previous-disabled.png",
    "btn-play-f.png",
    "btn-play-n.png",
    "btn-play-disabled.png",
    "btn-pause-f.png",
    "btn-pause-n.png",
    "ic-next-f.png",
    "ic-next-n.png",
    "btn-next-disabled.png",
};

SDL_Surface *sImages[SKIN_IMAGE_COUNT];

SDL_Surface *tryLoad(const std::string &path)
{
    oprintf("load_pic %s\n", path.c_str());
    return IMG_Load(path.c_str());
}

TTF_Font *openFont(int size)
{
    TTF_Font *font = TTF_OpenFont(WIDGET_FONT_FILE, size);
    if (!font)
        oprintf("open %s fail\n", WIDGET_FONT_FILE);
    return font;
}
} // namespace

// Taking the file removes it, so each request is seen once. An empty file also counts and clears
// the path, which brings back the package's skin.
bool widget_take_theme_file()
{
    FILE *fp = fopen(WIDGET_THEME_FILE, "re");
    if (!fp)
        return false;
    char line[sizeof sThemePath] = {};
    if (fgets(line, sizeof line, fp))
        line[strcspn(line, "\r\n")] = '\0';
    fclose(fp);
    unlink(WIDGET_THEME_FILE);
    memcpy(sThemePath, line, sizeof sThemePath);
    return true;
}

SDL_Surface *load_pic(const char *name)
{
    SDL_Surface *image = nullptr;
    // Only an absolute path counts as a theme. The fallback works per picture, so a theme may
    // replace just some of them.
    if (sThemePath[0] == '/')
        image = tryLoad(std::string(sThemePath) + "/" + name);
    if (!image)
        image = tryLoad(std::string(WIDGET_SKIN_FOLDER) + name);
    if (!image)
        oprintf("open %s fail\n", name);
    return image ? widget_to_argb(image) : nullptr;
}

// Overwrites the stored pointers without freeing them, so uninit_skin must come before a second
// call. A picture that fails to load stays null.
void init_skin()
{
    for (int i = 0; i < SKIN_IMAGE_COUNT; ++i)
        sImages[i] = load_pic(kImageNames[i]);
    gFont = openFont(kFontSize);
    gFontSmall = openFont(kSmallFontSize);
}

void uninit_skin()
{
    for (SDL_Surface *&image : sImages) {
        SDL_FreeSurface(image);
        image = nullptr;
    }
    if (gFont)
        TTF_CloseFont(gFont);
    if (gFontSmall)
        TTF_CloseFont(gFontSmall);
    gFont = gFontSmall = nullptr;
}

SDL_Surface *skin_image(SkinImage image)
{
    return sImages[image];
}

SDL_Surface *widget_create_surface(int width, int height)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0xff0000, 0xff00, 0xff, 0xff000000);
}

// Takes the image over: it is freed after conversion, or returned unchanged when conversion fails,
// so callers must use only the result.
SDL_Surface *widget_to_argb(SDL_Surface *image)
{
    // The single pixel serves only to supply the target format.
    SDL_Surface *pattern = widget_create_surface(1, 1);
    SDL_Surface *converted = pattern ? SDL_ConvertSurface(image, pattern->format, SDL_SWSURFACE) : nullptr;
    SDL_FreeSurface(pattern);
    if (!converted)
        return image;
    SDL_FreeSurface(image);
    return converted;
}
