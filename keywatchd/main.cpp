// keywatchd: reads every input device beside the program in front and owns
// the volume, backlight and power keys, the quick-menu key combination, the
// screen's power states and the battery watch.
//
//   keywatchd            watch every device under /dev/input, with hot-plug
//   keywatchd DEVICE     watch that one device only
#include "battery_watch.h"
#include "clock.h"
#include "event_loop.h"
#include "input_devices.h"
#include "key_combo.h"
#include "key_events.h"
#include "power_key.h"
#include "screen_power.h"
#include "volume_keys.h"

#include "common/file_helpers.h"
#include "common/logger.h"
#include "common/settings_store.h"

#include <cstdio>
#include <thread>

int main(int argc, char **argv)
{
    initLogger(1);
    clock_init();
    if (devices_init() != 0)
        return 1;
    devices_set_lost_key_handler(key_events_release_lost_key);

    int notifyFlags;
    if (argc > 1) {
        notifyFlags = NOTIFY_PRINT_ERRORS;
        if (add_input_device(argv[1], notifyFlags) != 0) {
            fprintf(stderr, "opendevice %s fail\n", argv[1]);
            return 1;
        }
    } else {
        notifyFlags = NOTIFY_ALL;
        if (devices_watch_folder() != 0)
            return 1;
        if (scan_input_dir() != 0) {
            fprintf(stderr, "scan dir failed for %s\n", INPUT_DIR);
            return 1;
        }
    }

    // Without the slots every key still works on zeros; the log says why.
    if (InitKeyShm(&gShmInfo) != 0)
        oprintf("InitKeyShm failed\n");
    // A kill or power cut during a save leaves its temporary file behind.
    removeLeftoverTemporaries(SYSTEM_SETTINGS_FILE);
    removeLeftoverTemporaries(KEY_PRESSED_COUNT_FILE);
    char *themePath = nullptr;
    loadSystemState(&gShmInfo, &themePath);
    volume_keep_theme_path(themePath);

    std::thread(key_repeat_thread).detach();
    std::thread(sleep_thread).detach();
    std::thread(routine_check_thread).detach();

    loop_run(notifyFlags);
    return 0;
}
