#include "osd_daemon.h"
#include "osd_files.h"
#include "osd_layers.h"
#include "osd_msg.h"
#include "osd_theme.h"

#include "common/logger.h"
#include "platform/varcell.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>

namespace {
ShmInfo s_osd_shm; // the daemon reads the confirm-button swap only
}

namespace {
bool s_sdl_ready = false;

void followTheme()
{
    char folder[kThemeSize];
    if (!osd_theme_take(folder, sizeof folder))
        return;
    struct stat st;
    if (stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) {
        oprintf("theme folder %s does not exist\n", folder);
        return;
    }
    snprintf(s_theme, sizeof s_theme, "%s", folder);
    osd_msg_exit();
    osd_msg_init(s_theme);
}
} // namespace

void osd_daemon_start()
{
    // The folder other programs post toasts into; only root writes to it on
    // the console, so it is not world-writable.
    if (!fileExist(OSD_DIR))
        mkdir(OSD_DIR, 0755);
    // A widget's FIFO without a reader must not end the daemon.
    signal(SIGPIPE, SIG_IGN);
    InitKeyShm(&s_osd_shm);
    oprintf("ORVANI OSD Daemon build %s\n", __DATE__);
    og2d_init();
    orvani_osd_init_layers();
    oprintf("osd_ui_init\n");
    // A daemon ends on SIGTERM; SDL would turn it into a quit event nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_JOYSTICK) != 0)
        oprintf("Couldn't initialize SDL: %s\n", SDL_GetError());
    else
        s_sdl_ready = true;
    if (TTF_Init() != 0)
        oprintf("Couldn't initialize TTF: %s\n", TTF_GetError());
    oprintf("osd_input_init\n");
    osd_theme_take(s_theme, sizeof s_theme);
    oprintf("osd_msg_init %s\n", s_theme);
    osd_msg_init(s_theme);
    oprintf("osd run\n");
}

bool osd_daemon_pass()
{
    if (!fileExist(SUSPEND_FLAG)) {
        followTheme();
        osd_msg_check_cmd();
        osd_msg_check_timeout();
        osd_msg_check_show();
    }
    return orvani_osd_is_actived() || orvani_osd_is_msg_actived();
}
