/*
 * Takes one pending command at a time and turns it into quick-menu actions, and runs the sequence
 * of opening the menu, grabbing the input devices and closing it again. osd_input takes the number
 * out of s_osd_event and, going by g_widget_focus and g_widget_active, passes it to handle_ok,
 * handle_cancel, the active widget or the layout. Opening and grabbing are separate steps, because
 * the grab may have to wait for held keys. Closing undoes both and leaves a detached thread to
 * remove the show-up flag.
 */
#include "osd_input.h"
#include "osd_files.h"
#include "osd_joystick.h"
#include "osd_layers.h"
#include "osd_layout.h"
#include "osd_render.h"
#include "osd_widget_run.h"

#include "common/logger.h"
#include "platform/evdev.h"
#include "platform/varcell.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
ShmInfo s_osd_shm; // the daemon reads the confirm-button swap (slot 19) only
// Counts the openings of the menu. A close remembers the count for its delayed deletion: closed at
// 3 and opened again makes 4, so the thread finds a different number and leaves the flag file
// alone.
std::atomic<unsigned> s_show_generation{0};
bool s_grabbed = false;
// True from the moment the grab is due until it is taken. A close clears it, so keys released
// later cannot start a grab for a menu that is gone.
bool s_grab_waits = false;

bool confirmSwapped() { return GetKeyShm(&s_osd_shm, 19) != 0; }

// Finds the event devices through the process's own descriptor links in /proc, so no list of them
// has to be kept here. Only descriptors below 128 are looked at.
void walkInputDescriptors(const char *what, bool grab)
{
    printf("pid=%d\n", int(getpid()));
    for (int fd = 0; fd < 128; ++fd) {
        char link[64], target[4096];
        snprintf(link, sizeof link, "/proc/%d/fd/%d", int(getpid()), fd);
        // readlink writes no terminator, so one byte of the buffer is held back for the one set
        // below.
        ssize_t n = readlink(link, target, sizeof target - 1);
        if (n <= 0)
            continue;
        target[n] = '\0';
        if (strncmp(target, "/dev/input/event", 16) != 0)
            continue;
        printf("%s link:[%s] -> [%s]\n", what, link, target);
        printf("%s ret=%d\n", what, evdev_grab(fd, grab));
    }
}

} // namespace

void osd_input_init_slots() { InitKeyShm(&s_osd_shm); }

bool input_is_pressed() { return fileExist(KEYS_HELD_FILE); }

void input_grab_all()
{
    walkInputDescriptors("grab", true);
    // Reading before the flag says so: a key sent once the flag is there is
    // a command, none from before is.
    osd_joystick_set_reading(true);
    mkdir("/tmp/orvani_inputd", 0755);
    int fd = open(GRAB_FLAG, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ssize_t n = write(fd, "1\n", 2);
        (void)n;
        close(fd);
    }
    s_grabbed = true;
}

void input_release_all()
{
    // Reading stops before the devices are let go, so that events meant for the program in front
    // are not taken as menu commands. This and the removal of the flag file happen even without a
    // grab; only the descriptor walk is skipped then.
    osd_joystick_set_reading(false);
    if (s_grabbed)
        walkInputDescriptors("release", false);
    s_grabbed = false;
    unlink(GRAB_FLAG);
}

// An app widget takes OK in two stages: the first press activates it and sends "enable", later
// ones reach it as "key_a". On a slider OK only activates, and left and right then change it.
void handle_ok()
{
    oprintf("handle_ok\n");
    OsdWidget *focus = g_widget_focus;
    if (!focus)
        return;
    oprintf("g_widget_focus->type:%d\n", focus->type);
    switch (focus->type) {
    case WIDGET_APP:
        if (g_widget_active && g_widget_active->type == WIDGET_APP) {
            osd_widget_send(g_widget_active, "key_a\n");
        } else {
            osd_layout_change_activation(true);
            osd_widget_send(focus, "enable\n");
        }
        break;
    case WIDGET_TOGGLE:
        osd_widget_press(focus, PRESS_TOGGLE);
        break;
    case WIDGET_SLIDER:
        if (!g_widget_active || g_widget_active->type != WIDGET_SLIDER)
            osd_layout_change_activation(true);
        break;
    case WIDGET_STATIC:
        if (focus->placed && focus->launch[0])
            osd_widget_press(focus, PRESS_STATIC);
        break;
    }
}

// Steps back one level per press: an active app or slider is deactivated and the menu stays open,
// and the next press closes it.
void handle_cancel()
{
    oprintf("handle_cancel\n");
    OsdWidget *focus = g_widget_focus;
    if (focus && focus->type == WIDGET_APP && g_widget_active && g_widget_active->type == WIDGET_APP) {
        // Must be sent before the deactivation, which sets g_widget_active to null.
        osd_widget_send(g_widget_active, "disable\n");
        osd_layout_change_activation(false);
        return;
    }
    if (focus && focus->type == WIDGET_SLIDER && g_widget_active && g_widget_active->type == WIDGET_SLIDER) {
        osd_layout_change_activation(false);
        return;
    }
    osd_menu_close();
}

bool osd_input()
{
    // Reads and clears in one atomic step, so a command is handled once and one stored after this
    // point is kept for the next call.
    int command = s_osd_event.exchange(0);
    if (command >= 1 && command <= 24)
        oprintf("osd event:%d\n", command);
    switch (command) {
    case 1:
        if (confirmSwapped())
            handle_cancel();
        else
            handle_ok();
        break;
    case 2:
        oprintf("KEY_B\n");
        if (confirmSwapped())
            handle_ok();
        else
            handle_cancel();
        break;
    case 5:
    case 6:
    case 7:
    case 8: {
        static const char *const kWords[] = {"up\n", "down\n", "left\n", "right\n"};
        OsdWidget *active = g_widget_active;
        if (active && active->type == WIDGET_APP) {
            // Commands 5 to 8 index the words from 0: command 7 gives kWords[2], "left".
            osd_widget_send(active, kWords[command - 5]);
        } else if (active && active->type == WIDGET_SLIDER) {
            // Up and down do nothing while a slider is active, so the focus cannot leave it before
            // it is deactivated.
            if (command == 7)
                osd_widget_press(active, PRESS_SLIDER_DOWN);
            else if (command == 8)
                osd_widget_press(active, PRESS_SLIDER_UP);
        } else {
            osd_layout_move(command);
        }
        break;
    }
    default:
        break;
    }
    return true;
}

void osd_menu_open()
{
    ++s_show_generation;
    int fd = open(SHOW_UP_FLAG, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        close(fd);
    orvani_osd_show_osd(1, 250);
    // The layer buffer still holds the menu as it was last closed: the fade
    // starts over the frame of now.
    osd_render();
    osd_ui_flip();
}

void osd_menu_grab_when_released()
{
    // The flag is set first because the function called next acts only on a waiting grab; if it is
    // still set afterwards, keys were held.
    s_grab_waits = true;
    osd_menu_take_waiting_grab();
    if (s_grab_waits)
        oprintf("keys held, the grab waits for their release\n");
}

void osd_menu_take_waiting_grab()
{
    if (!s_grab_waits || input_is_pressed())
        return;
    s_grab_waits = false;
    input_grab_all();
}

void osd_menu_close()
{
    s_grab_waits = false;
    orvani_osd_show_osd(0, 0);
    input_release_all();
    // An app widget left active would keep taking keys the next time.
    if (g_widget_active && g_widget_active->type == WIDGET_APP)
        osd_widget_send(g_widget_active, "disable\n");
    osd_layout_change_activation(false);
    unsigned generation = s_show_generation.load();
    // The wait runs in its own thread so that closing does not hold up the caller. The count is
    // captured by value, since this function has returned by the time it is compared.
    std::thread([generation] {
        usleep(200000);
        // The menu opened again meanwhile: its flag file stays.
        if (s_show_generation.load() == generation)
            unlink(SHOW_UP_FLAG);
    }).detach();
}
