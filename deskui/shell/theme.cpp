/*
 * Finds the themes installed on the device, reads their settings and loads the chosen one into the
 * global fonts, colours, pictures and sounds that the drawing code uses. loadThemeList fills
 * gThemeList from the config.json files, then chooseThemeAndLoadSkin looks gThemePath up in that
 * list and passes the match, or the built-in theme, to init_skin. uninit_skin releases what
 * init_skin loaded and has to run before another skin is loaded, because the picture and sound
 * loaders overwrite the global pointers without freeing them. open_image and LoadOrvaniSurface
 * fall back to ../res/ for pictures a theme does not supply.
 */
#include "deskui/shell/theme.h"

#include "common/file_helpers.h"
#include "common/localized_json.h"
#include "common/logger.h"
#include "deskui/shell/image_loader.h"
#include "deskui/shell/lru_cache.h"
#include "deskui/shell/picture_file.h"
#include "deskui/shell/screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

std::vector<ThemeItem> gThemeList;
ThemeItem gDefaultTheme;
// The path of the chosen theme, or null. It is released with free, so whoever sets it must store a
// string from malloc or strdup, never a literal.
char *gThemePath = nullptr;

OrvaniSurface *background = nullptr;
OrvaniSurface *background_float = nullptr;
OrvaniSurface *main_logo = nullptr;
OrvaniSurface *back_logo = nullptr;
OrvaniSurface *icon_folder = nullptr;
OrvaniSurface *main_nav_bg = nullptr;
OrvaniSurface *main_nav_nbg = nullptr;
OrvaniSurface *main_nav_nbgl = nullptr;
OrvaniSurface *main_nav_bg2 = nullptr;
OrvaniSurface *main_nav_nbg2 = nullptr;
OrvaniSurface *main_nav_bg3 = nullptr;
OrvaniSurface *main_nav_nbg3 = nullptr;
OrvaniSurface *grid_title_bg = nullptr;
OrvaniSurface *best_unselect_mask = nullptr;
OrvaniSurface *best_select_mask = nullptr;
OrvaniSurface *icon_game = nullptr;
OrvaniSurface *icon_game_type = nullptr;
OrvaniSurface *nav_unselect_mask = nullptr;
OrvaniSurface *nav_select_mask = nullptr;
Mix_Chunk *gKeyChunk = nullptr;
// Held while gKeyChunk and gBGMMusic are loaded, replaced or freed. Code that plays them needs the
// same lock to be sure the pointer it read is still alive.
std::mutex gMixerLock;
Mix_Music *gBGMMusic = nullptr;

namespace {
// Ends in a slash because file names are appended directly, as in ../res/skin/bg.png.
const char kBuiltInTheme[] = "../res/";

// Ties a global pointer to its file. Loading and freeing walk the same tables, so a picture added
// to a table is covered by both.
struct SkinImage {
    OrvaniSurface **surface;
    const char *file;
    const char *reportedName;
};

// In loading order; the key click is loaded between back_logo and icon_folder.
const SkinImage kSkinHead[] = {
    {&background, "skin/bg.png", "background"},
    {&background_float, "skin/float-win-mask.png", "background_float"},
    {&main_logo, "skin/nav-logo.png", "mini_logo"},
    {&back_logo, "skin/icon-back.png", "back_logo"},
};
const SkinImage kSkinTail[] = {
    {&icon_folder, "skin/ic-folder.png", "icon_folder"},
    {&main_nav_bg, "skin/flow-item-bg-f-320.png", "main_nav_bg"},
    {&main_nav_nbg, "skin/flow-item-bg-n-250.png", "main_nav_nbg"},
    {&main_nav_nbgl, "skin/flow-item-bg-n-320.png", "main_nav_nbgl"},
    {&main_nav_bg2, "skin/grid-item-bg-f.png", "main_nav_bg2"},
    {&main_nav_nbg2, "skin/grid-item-bg-n.png", "main_nav_nbg2"},
    {&main_nav_bg3, "skin/grid2-item-bg-f.png", "main_nav_bg3"},
    {&main_nav_nbg3, "skin/grid2-item-bg-n.png", "main_nav_nbg3"},
    {&grid_title_bg, "skin/bg-grid2-title.png", "grid_title_bg"},
    {&best_unselect_mask, "skin/best-mask-unselected.png", "best_unselect_mask"},
    {&best_select_mask, "skin/best-mask-selected.png", "best_select_mask"},
    {&icon_game, "skin/ic-game.png", "icon_game"},
    {&icon_game_type, "skin/icon-game-type.png", "icon_game_type"},
    {&nav_unselect_mask, "skin/nav-item-bg-n.png", "nav_unselect_mask"},
    {&nav_select_mask, "skin/nav-item-bg-f.png", "nav_select_mask"},
};

// A failed load stores null in the global and goes on to the next picture; init_skin decides
// afterwards whether the skin is usable.
void loadSkinImages(const std::string &path, const SkinImage *images, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        *images[i].surface = LoadOrvaniSurface(path.c_str(), images[i].file);
        if (!*images[i].surface)
            fprintf(stderr, "open %s fail: %s\n", images[i].reportedName, SDL_GetError());
    }
}

void freeSkinImages(const SkinImage *images, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // The entry may be null after a failed load, which delete accepts. Resetting it to null
        // makes a second call harmless.
        delete *images[i].surface;
        *images[i].surface = nullptr;
    }
}

void loadKeyClick(const std::string &path)
{
    std::string file = path + "sound/click.wav";
    oprintf("Load Music %s\n", file.c_str());
    Mix_Chunk *chunk = nullptr;
    {
        // The click is converted to the format of the mixer's open output.
        std::lock_guard<std::mutex> hold(gMixerLock);
        SDL_RWops *stream = SDL_RWFromFile(file.c_str(), "rb");
        // The 1 makes the mixer close the stream, even when decoding fails, so it must not be
        // closed here. Unlike the pictures, sounds have no fallback in ../res/: a theme without
        // the file leaves gKeyChunk null.
        chunk = stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
        gKeyChunk = chunk;
    }
    if (!chunk)
        fprintf(stderr, "load music %s fail: %s\n", file.c_str(), SDL_GetError());
}

void loadBackgroundMusic(const std::string &path)
{
    std::string file = path + "sound/bgm.mp3";
    oprintf("Load Music %s\n", file.c_str());
    Mix_Music *music = nullptr;
    {
        std::lock_guard<std::mutex> hold(gMixerLock);
        gBGMMusic = music = Mix_LoadMUS(file.c_str());
    }
    if (!music)
        fprintf(stderr, "load music %s fail: %s\n", file.c_str(), SDL_GetError());
}

// Each folder of root with a readable, parsable config.json, in directory order.
void walkThemeFolders(std::vector<ThemeItem> &list, const char *root)
{
    oprintf("open %s\n", root);
    DIR *dir = opendir(root);
    if (!dir)
        return;
    while (dirent *entry = readdir(dir)) {
        // Skips the . and .. entries along with hidden folders.
        if (entry->d_name[0] == '.')
            continue;
        std::string config = std::string(root) + "/" + entry->d_name + "/config.json";
        struct stat st;
        // Also passes over plain files lying in root, since a path that continues below a file
        // cannot be found.
        if (stat(config.c_str(), &st) != 0) {
            oprintf("stat %s fail\n", config.c_str());
            continue;
        }
        oprintf("parse %s\n", config.c_str());
        FILE *fp = fopen(config.c_str(), "rb");
        if (!fp) {
            oprintf("open %s fail\n", config.c_str());
            continue;
        }
        char *text = nullptr;
        int rc = loadContent(config.c_str(), fp, &text);
        fclose(fp);
        if (rc != 0) {
            oprintf("load %s fail\n", config.c_str());
            free(text);
            continue;
        }
        cJSON *json = cJSON_Parse(text);
        // cJSON keeps its own copies of the strings, so the text can be freed before the tree is
        // used, and also when parsing failed.
        free(text);
        if (json) {
            handleThemeItemList(&list, root, entry->d_name, json);
            cJSON_Delete(json);
        }
    }
    closedir(dir);
}

// Sizes of zero or less would make every font fail to open, and with the
// list font gone the skin, so start-up would fail on every boot; a size far
// beyond the 720-line screen takes seconds and gigabytes per word drawn.
constexpr int kThemeFontSizeMin = 8;
constexpr int kThemeFontSizeMax = 200;

void readFontSizes(ThemeItem &theme, const cJSON *sizes)
{
    if (!cJSON_IsObject(sizes))
        return;
    for (int i = 0; i < kThemeFontCount; ++i) {
        const cJSON *size = jsonGetItem(sizes, kThemeFontKeys[i]);
        if (!cJSON_IsNumber(size))
            continue;
        // The range is tested on the unrounded number, then the whole part is stored: 24.7 gives
        // 24, while 7.9 and 200.5 are refused. A refused, missing or non-numeric size keeps the
        // default already in the theme.
        if (size->valuedouble >= kThemeFontSizeMin && size->valuedouble <= kThemeFontSizeMax)
            theme.fontSizes[i] = size->valueint;
        else
            oprintf("theme font size %s %g is outside %d..%d\n", kThemeFontKeys[i], size->valuedouble,
                    kThemeFontSizeMin, kThemeFontSizeMax);
    }
}

void readFontColors(ThemeItem &theme, const cJSON *colors)
{
    if (!cJSON_IsObject(colors))
        return;
    for (int i = 0; i < kThemeColorCount; ++i) {
        const cJSON *color = jsonGetItem(colors, kThemeColorKeys[i]);
        // parseFontColor leaves its target alone on bad text, so a malformed colour keeps its
        // default.
        if (cJSON_IsString(color))
            parseFontColor(color->valuestring, theme.colors[i]);
    }
}
} // namespace

// Appends one theme to list, which must point to a std::vector of ThemeItem. A config without a
// string name adds nothing.
void handleThemeItemList(void *list, const char *themesDir, const char *folderName, cJSON *config)
{
    const cJSON *name = jsonGetItem(config, "name");
    if (!cJSON_IsString(name))
        return;
    ThemeItem theme;
    // Defaults go in first so that each key the config omits still has a usable value.
    init_def_skin(theme);
    theme.name = name->valuestring;
    // The folder Blue under /mnt/SDCARD/Themes gives /mnt/SDCARD/Themes/Blue/. The final slash
    // matters twice: file names are appended to the path, and chooseThemeAndLoadSkin compares it
    // exactly with gThemePath.
    theme.path = std::string(themesDir) + "/" + folderName + "/";
    const cJSON *preview = jsonGetItem(config, "preview");
    if (cJSON_IsString(preview))
        theme.preview = preview->valuestring;
    const cJSON *font = jsonGetItem(config, "font");
    if (cJSON_IsString(font))
        theme.font = font->valuestring;
    readFontSizes(theme, jsonGetItem(config, "fontsize"));
    readFontColors(theme, jsonGetItem(config, "fontcolor"));
    static_cast<std::vector<ThemeItem> *>(list)->push_back(theme);
}

void init_def_skin(ThemeItem &theme)
{
    theme.name = "default";
    theme.path = kBuiltInTheme;
    theme.preview.clear();
    for (int i = 0; i < kThemeFontCount; ++i)
        theme.fontSizes[i] = kThemeFontDefaultSizes[i];
    for (int i = 0; i < kThemeColorCount; ++i)
        theme.colors[i] = kThemeColorDefaults[i];
    init_lang_font();
    // Copied after init_lang_font, so the theme gets the value s_regular_font has once that call
    // returns.
    theme.font = s_regular_font;
}

// Makes theme the current skin and returns whether it can be used. Only the background and the
// list font are required; other missing pictures, fonts or sounds are tolerated. Textures are
// created on gRenderer, so the renderer must exist before this runs.
bool init_skin(ThemeItem &theme)
{
    for (int i = 0; i < kThemeColorCount; ++i)
        *gThemeColors[i] = theme.colors[i];
    oprintf("init_skin %s\n", theme.path.c_str());
    // A picture the old theme lacked may be in the new one.
    forgetMissingImages();
    init_lang_font();
    closeThemeFonts();
    openThemeFonts(theme);
    loadSkinImages(theme.path, kSkinHead, sizeof kSkinHead / sizeof kSkinHead[0]);
    loadKeyClick(theme.path);
    loadSkinImages(theme.path, kSkinTail, sizeof kSkinTail / sizeof kSkinTail[0]);
    loadBackgroundMusic(theme.path);
    if (background && gListFontTxt) {
        oprintf("load font height is %d\n", TTF_FontHeight(gListFontTxt));
        return true;
    }
    return false;
}

int uninit_skin()
{
    freeSkinImages(kSkinHead, sizeof kSkinHead / sizeof kSkinHead[0]);
    freeSkinImages(kSkinTail, sizeof kSkinTail / sizeof kSkinTail[0]);
    closeThemeFonts();
    // Taken for the rest of the function, so that another holder of the lock finds each sound
    // either loaded or null, never freed.
    std::lock_guard<std::mutex> hold(gMixerLock);
    if (gBGMMusic) {
        Mix_FreeMusic(gBGMMusic);
        gBGMMusic = nullptr;
    }
    if (gKeyChunk) {
        Mix_FreeChunk(gKeyChunk);
        gKeyChunk = nullptr;
    }
    return 1;
}

void loadThemeList()
{
    struct stat st;
    // One root is scanned, not both: if the UDISK folder exists, even empty, themes on the SD card
    // are not listed.
    const char *root = stat("/mnt/UDISK/Themes", &st) == 0 ? "/mnt/UDISK/Themes" : "/mnt/SDCARD/Themes";
    // Invalidates any pointer or reference to an item of the old list.
    gThemeList.clear();
    walkThemeFolders(gThemeList, root);
    init_def_skin(gDefaultTheme);
}

// Loads the theme whose path equals gThemePath and returns init_skin's result for it. With a null
// or unmatched path, such as that of a removed theme, gThemePath is reset to ../res/ and the
// default theme is loaded.
bool chooseThemeAndLoadSkin()
{
    init_def_skin(gDefaultTheme);
    if (gThemePath) {
        for (ThemeItem &theme : gThemeList) {
            if (theme.path == gThemePath) {
                oprintf("BgThemePath is %s\n", gThemePath);
                return init_skin(theme);
            }
        }
    }
    free(gThemePath);
    gThemePath = strdup(kBuiltInTheme);
    oprintf("AgThemePath is %s\n", gThemePath);
    return init_skin(gDefaultTheme);
}

SDL_Surface *open_image(const char *dir, const char *name)
{
    if (!name)
        return nullptr;
    // An absolute name that fails to load still goes on to dir and ../res/ below, whereas
    // LoadOrvaniSurface gives up at once. The caller gets the surface, or null when no place has
    // the picture.
    if (name[0] == '/') {
        if (SDL_Surface *image = loadPictureFile(name))
            return image;
    }
    if (dir) {
        if (SDL_Surface *image = loadPictureFile((std::string(dir) + name).c_str()))
            return image;
    }
    SDL_Surface *image = loadPictureFile((std::string(kBuiltInTheme) + name).c_str());
    if (image)
        oprintf("%s/%s open fail, use %s/%s\n", dir ? dir : "", name, kBuiltInTheme, name);
    return image;
}

OrvaniSurface *makeOrvaniSurface(SDL_Surface *image)
{
    if (!image)
        return nullptr;
    // A picture with 3 bytes per pixel, for example, is converted, and from here on image means
    // the converted surface.
    if (image->format->BytesPerPixel != 4)
        image = convertToBPP32Surface(image);
    SDL_Texture *texture = SDL_CreateTextureFromSurface(gRenderer, image);
    if (!texture) {
        SDL_FreeSurface(image);
        return nullptr;
    }
    // The new object receives both the texture and the pixels; on the failure path above the
    // pixels are freed here instead.
    return new SDL2OrvaniSurface(texture, image);
}

OrvaniSurface *LoadOrvaniSurface(const char *dir, const char *name)
{
    if (!name)
        return nullptr;
    // An absolute name is tried as it stands, with no fallback to dir or ../res/.
    if (name[0] == '/')
        return makeOrvaniSurface(loadPictureFile(name));
    if (dir) {
        if (OrvaniSurface *surface = makeOrvaniSurface(loadPictureFile((std::string(dir) + name).c_str())))
            return surface;
    }
    OrvaniSurface *surface = makeOrvaniSurface(loadPictureFile((std::string(kBuiltInTheme) + name).c_str()));
    if (surface)
        oprintf("%s/%s open fail, use %s/%s\n", dir ? dir : "", name, kBuiltInTheme, name);
    return surface;
}
