#include "osd_daemon.h"
#include "osd_files.h"
#include "osd_input.h"
#include "osd_joystick.h"
#include "osd_layers.h"
#include "osd_layout.h"
#include "osd_msg.h"
#include "osd_render.h"
#include "osd_theme.h"
#include "osd_widget_run.h"

#include "common/logger.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
#define SHOW_REQUEST "/tmp/show_osdd"
#define HIDE_REQUEST "/tmp/hide_osdd"

bool s_canvases = false;
int s_update_counter = 0;
int s_notify = -1;

// The request and toast files appear in /tmp and /tmp/orvani_osd.
void watchRequests()
{
    s_notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (s_notify < 0)
        return;
    // A file written in place is looked at once it is closed, not while its
    // writer is still at it.
    inotify_add_watch(s_notify, "/tmp", IN_CLOSE_WRITE | IN_MOVED_TO);
    inotify_add_watch(s_notify, OSD_DIR, IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE);
}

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
    osd_ui_release_theme();
    osd_ui_load_theme(s_theme);
    osd_compose_bg();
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
    osd_input_init_slots();
    oprintf("ORVANI OSD Daemon build %s\n", __DATE__);
    og2d_init();
    orvani_osd_init_layers();
    oprintf("osd_ui_init\n");
    // A daemon ends on SIGTERM; SDL would turn it into a quit event nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(0) != 0) {
        oprintf("Couldn't initialize SDL: %s\n", SDL_GetError());
    } else {
        s_canvases = osd_ui_init_canvases();
        initJoyStick();
    }
    if (TTF_Init() != 0)
        oprintf("Couldn't initialize TTF: %s\n", TTF_GetError());
    oprintf("osd_input_init\n");
    osd_theme_take(s_theme, sizeof s_theme);
    osd_ui_load_theme(s_theme);
    osd_joystick_start_thread();
    oprintf("osd_load_config\n");
    osd_layout_load();
    osd_layout_relayout();
    osd_ui_load_widget_res();
    for (int i = 0; i < g_osd_show_count; ++i)
        osd_init_widget(g_osd_widgets_show[i]);
    oprintf("%d widgets loaded\n", g_osd_show_count);
    oprintf("osd_compose_bg\n");
    osd_compose_bg();
    oprintf("osd_msg_init %s\n", s_theme);
    osd_msg_init(s_theme);
    oprintf("osd_render\n");
    osd_render();
    watchRequests();
    oprintf("osd run\n");
}

void osd_daemon_wait(int microseconds)
{
    if (s_notify < 0) {
        usleep(useconds_t(microseconds));
        return;
    }
    struct pollfd entry = {s_notify, POLLIN, 0};
    if (poll(&entry, 1, microseconds / 1000) > 0) {
        alignas(struct inotify_event) char buffer[4096];
        while (read(s_notify, buffer, sizeof buffer) > 0) {
        }
    }
}

bool osd_daemon_pass()
{
    if (!fileExist(SUSPEND_FLAG)) {
        followTheme();
        bool visible = orvani_osd_is_actived();
        if (visible) {
            osd_input();
            osd_render();
        }
        for (int i = 0; i < g_osd_show_count; ++i)
            osd_widget_poll_runs(g_osd_widgets_show[i]);
        s_update_counter += 33;
        if (s_update_counter > 999) {
            s_update_counter = 0;
            for (int i = 0; i < g_osd_show_count; ++i)
                osd_update_widget(g_osd_widgets_show[i]);
        }
        if (fileExist(SHOW_REQUEST) && !input_is_pressed()) {
            osd_menu_open();
            unlink(SHOW_REQUEST);
            usleep(100000);
            osd_menu_grab_when_released();
        } else {
            osd_menu_take_waiting_grab();
        }
        if (fileExist(HIDE_REQUEST)) {
            unlink(HIDE_REQUEST);
            osd_menu_close();
        }
        if (s_canvases && orvani_osd_is_actived())
            osd_ui_flip();
        osd_msg_check_cmd();
        osd_msg_check_timeout();
        osd_msg_check_show();
    }
    return orvani_osd_is_actived() || orvani_osd_is_msg_actived();
}

void osd_daemon_stop()
{
    // Leaving the devices grabbed would leave the console without input.
    input_release_all();
    unlink(SHOW_UP_FLAG);
    for (int i = 0; i < g_osd_show_count; ++i)
        osd_widget_stop_runs(g_osd_widgets_show[i]);
}
