#pragma once
#include "deskui/shell/orvani_surface.h"
#include "deskui/shell/text.h"

#include <SDL2/SDL_mixer.h>
#include <cjson/cJSON.h>
#include <mutex>
#include <string>
#include <vector>

// One theme: a folder with a config.json and the files it names.
struct ThemeItem {
    std::string name;
    std::string path; // with a final "/"; "../res/" for the built-in theme
    std::string preview;
    std::string font;
    int fontSizes[kThemeFontCount] = {};
    SDL_Color colors[kThemeColorCount] = {};
};

extern std::vector<ThemeItem> gThemeList;
extern ThemeItem gDefaultTheme;
// The current theme folder (malloc'ed), saved as "theme" in the settings file.
extern char *gThemePath;

// The skin of the current theme (null where an image did not load).
extern OrvaniSurface *background;
extern OrvaniSurface *background_float;
extern OrvaniSurface *main_logo;
extern OrvaniSurface *back_logo;
extern OrvaniSurface *icon_folder;
extern OrvaniSurface *main_nav_bg;
extern OrvaniSurface *main_nav_nbg;
extern OrvaniSurface *main_nav_nbgl;
extern OrvaniSurface *main_nav_bg2;
extern OrvaniSurface *main_nav_nbg2;
extern OrvaniSurface *main_nav_bg3;
extern OrvaniSurface *main_nav_nbg3;
extern OrvaniSurface *grid_title_bg;
extern OrvaniSurface *best_unselect_mask;
extern OrvaniSurface *best_select_mask;
extern OrvaniSurface *icon_game;
extern OrvaniSurface *icon_game_type;
extern OrvaniSurface *nav_unselect_mask;
extern OrvaniSurface *nav_select_mask;
extern Mix_Chunk *gKeyChunk;
// Held for every mixer call from any thread and while gKeyChunk or gBGMMusic
// is replaced (background_music.h has the music's locked calls):
// the key repeat thread and SDL's timer thread click while a theme switch
// may free the click or an output change closes and reopens the mixer.
// Under it, smixeropend (event_pump.h) says whether the mixer may be used.
extern std::mutex gMixerLock;
extern Mix_Music *gBGMMusic;

// The folder-walk callback: adds a ThemeItem to the vector list when config has a "name".
void handleThemeItemList(void *list, const char *themesDir, const char *folderName, cJSON *config);
void init_def_skin(ThemeItem &theme);
bool init_skin(ThemeItem &theme);
int uninit_skin();

// Builds gThemeList from /mnt/UDISK/Themes when that exists, else from
// /mnt/SDCARD/Themes, and fills gDefaultTheme.
void loadThemeList();
// Picks the saved theme when it is listed (else the built-in one, resetting
// gThemePath) and loads its skin; false when the skin cannot be loaded.
bool chooseThemeAndLoadSkin();

// Theme image lookup: an absolute name as it is, else dir + name, then
// "../res/" + name. The surface keeps its decoded pixels.
OrvaniSurface *LoadOrvaniSurface(const char *dir, const char *name);
SDL_Surface *open_image(const char *dir, const char *name);
