#include "deskui/app/startup.h"

#include "deskui/app/app_setup.h"
#include "deskui/app/window_factory.h"

#include "common/child_process.h"
#include "common/device_control.h"
#include "common/environment.h"
#include "common/file_helpers.h"
#include "common/localized_json.h"
#include "common/logger.h"
#include "common/process_lookup.h"
#include "common/settings_store.h"
#include "deskui/app/home_window.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/favourites_file.h"
#include "deskui/library/model/handoff_file.h"
#include "deskui/library/model/library_job.h"
#include "deskui/library/model/pinyin_initials.h"
#include "deskui/library/model/recent_list.h"
#include "deskui/library/model/rom_database.h"
#include "deskui/library/model/rom_win_idx.h"
#include "deskui/library/model/scan_progress.h"
#include "deskui/library/model/sdcard_layout.h"
#include "deskui/library/scanning_screen.h"
#include "deskui/network/model/bt_link.h"
#include "deskui/network/model/store_service.h"
#include "deskui/network/network_pages.h"
#include "deskui/settings/joypad_calibration_file.h"
#include "deskui/shell/background.h"
#include "deskui/shell/background_music.h"
#include "deskui/shell/device_utils.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/joystick.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/lru_cache.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/status_bar.h"
#include "deskui/shell/status_threads.h"
#include "deskui/shell/window_state.h"
#include "deskui/shell/test_hook.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/window.h"
#include "deskui/shell/window_state.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace {
int s_disp_fd = -1;
bool sBluetoothEnable = false;

void writeTextFile(const char *path, const char *text)
{
    // Other programs read these, so they only ever see a whole file.
    writeFileAtomic(path, text, strlen(text), false);
}

void writeThemeHandOff()
{
    if (!gThemePath)
        return;
    std::string folder = gThemePath;
    // Only an absolute theme path gets the sub-folder: "/a/b" is written as
    // "/a/b/skin/osdd_resource/", while a relative path such as "../res/" goes out unchanged.
    if (gThemePath[0] == '/')
        folder += "/skin/osdd_resource/";
    // The results are not looked at, because the folders normally exist already after the first
    // start.
    mkdir("/tmp/orvani_osd", 0777);
    mkdir("/tmp/orvani_music", 0777);
    writeTextFile("/tmp/orvani_osd/theme_file", folder.c_str());
    writeTextFile("/tmp/orvani_music/theme_file", folder.c_str());
}

void setSdlHints()
{
    SDL_SetHint("SDL_ACCELEROMETER_AS_JOYSTICK", "0");
    const char *const on[] = {"SDL_JOYSTICK_HIDAPI_PS4_RUMBLE", "SDL_JOYSTICK_HIDAPI_PS5_RUMBLE",
                              "SDL_JOYSTICK_HIDAPI_STEAM",      "SDL_JOYSTICK_ROG_CHAKRAM",
                              "SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "SDL_LINUX_JOYSTICK_DEADZONES"};
    for (const char *hint : on)
        SDL_SetHint(hint, "1");
}

void addControllerMappings()
{
    const char *const files[] = {"/mnt/SDCARD/system/gamecontrollerdb.txt", "/mnt/SDCARD/gamecontrollerdb.txt",
                                 "/usr/orvani/gamecontrollerdb.txt"};
    // The first file that exists is the only one used, so a file on the card replaces the built-in
    // one rather than adding to it. The search ends there even if that file cannot be opened.
    for (const char *file : files) {
        if (access(file, F_OK) != 0)
            continue;
        if (SDL_RWops *stream = SDL_RWFromFile(file, "rb"))
            SDL_GameControllerAddMappingsFromRW(stream, 1);
        return;
    }
}

// The console's sound goes through ALSA. A run in the development sandbox
// keeps whatever driver its environment chose.
void chooseAudioDriver()
{
    if (!getenv("ORVANI_SANDBOX"))
        setEnvironment("SDL_AUDIODRIVER", "alsa");
}


void applyTime()
{
    std::string zone = getTimeZone();
    if (!zone.empty()) {
        std::string file = zoneFileOf(zone);
        if (!file.empty()) {
            // symlink() fails on a name that exists, so the old link goes first. An empty zone, or
            // one without a zone file, leaves the present link alone.
            unlink("/tmp/localtime");
            if (symlink(file.c_str(), "/tmp/localtime") != 0)
                oprintf("link /tmp/localtime to %s fail\n", file.c_str());
        }
    }
    bool ntpdRuns = check_process_exist("ntpd", 0, 0) >= 0;
    // The daemon is touched only when its state and the setting disagree: running with sync off
    // stops it, not running with sync on starts it. In the other two cases nothing is run.
    if (getSyncTimeFromNetwork() == 0) {
        if (ntpdRuns) {
            runProgram({"/etc/init.d/sysntpd", "disable"});
            runProgram({"/etc/init.d/ntpd", "stop"});
        }
    } else if (!ntpdRuns) {
        runProgram({"/etc/init.d/sysntpd", "enable"});
        runProgram({"/etc/init.d/ntpd", "restart"});
    }
}

void setProcessorSpeed()
{
    write2File("/sys/devices/system/cpu/cpu0/cpufreq/scaling_governor", "ondemand");
    // cpufreq counts in kHz, so the governor moves between 1.2 GHz and 2.0 GHz.
    write2File("/sys/devices/system/cpu/cpu0/cpufreq/scaling_min_freq", "1200000");
    write2File("/sys/devices/system/cpu/cpu0/cpufreq/scaling_max_freq", "2000000");
}

void writeHotkeyShow()
{
    const char *name = getOsdShortcutName(GetKeyShm(&gShmInfo, SLOT_OSD_SHORTCUT));
    // Without a name for the chosen shortcut, the file from before stays as it is.
    if (!name)
        return;
    mkdir("/tmp/orvani_osd", 0777);
    writeTextFile("/tmp/orvani_osd/hotkeyshow", name);
}

void copyIfMissing(const std::string &from, const std::string &to)
{
    // An existing target is kept whatever it contains, so a file the user changed is not
    // overwritten at the next start.
    if (access(to.c_str(), F_OK) == 0)
        return;
    // The source is opened first, so a missing one does not leave an empty target behind.
    FILE *in = fopen(from.c_str(), "rb");
    if (!in)
        return;
    FILE *out = fopen(to.c_str(), "wb");
    if (out) {
        char buffer[8192];
        size_t got;
        // fread() may return less than a full buffer, so only the bytes it got are written. A file
        // of 20000 bytes goes over as 8192, 8192 and 3616.
        while ((got = fread(buffer, 1, sizeof buffer, in)) > 0)
            fwrite(buffer, 1, got, out);
        fclose(out);
    }
    fclose(in);
}

void makeSdcardFolders()
{
    // A card laid out for another platform is left without these folders.
    if (sdcardOfOtherPlatform())
        return;
    struct Console {
        const char *folder;
        const char *licence;
    };
    const Console consoles[] = {
        {"ARCADE", "mame/COPYING"},     {"NEOGEO", "mame/COPYING"},       {"FC", "fceux/COPYING"},
        {"SFC", "bsnes/LICENSE"},       {"GB", "gamebatte/COPYING"},      {"MD", "picodrive/COPYING"},
        {"GBA", "gPsp/COPYING.DOC"},    {"MS", "sms/license"},            {"PCE", "temper/COPYING"},
        {"PS", "pcsx_rearmed/COPYING"},
    };
    // The parent folders come before the console folders, since mkdir() creates one level only.
    mkdir("/mnt/SDCARD/Apps", 0777);
    mkdir("/mnt/SDCARD/Roms", 0777);
    mkdir("/mnt/SDCARD/Imgs", 0777);
    for (const Console &console : consoles) {
        std::string roms = std::string("/mnt/SDCARD/Roms/") + console.folder;
        mkdir(roms.c_str(), 0777);
        std::string licence = std::string("/usr/orvani/res/licenses/") + console.licence;
        // Only the file name is kept for the copy: "mame/COPYING" ends up as COPYING in the ARCADE
        // folder. A path without a slash would be used whole.
        const char *base = strrchr(console.licence, '/');
        copyIfMissing(licence, roms + "/" + (base ? base + 1 : console.licence));
    }
    for (const Console &console : consoles)
        mkdir((std::string("/mnt/SDCARD/Imgs/") + console.folder).c_str(), 0777);
}

void setupDevice()
{
    sunxi_set_volume(GetKeyShm(&gShmInfo, SLOT_VOLUME));
    // The text has 11 characters, and sizeof adds the closing zero, so 12 bytes are written.
    const char keymap[] = "A,B,X,Y,L,R";
    oprintf("setup_keymap %d %s\n", 0, keymap);
    // Opened without O_CREAT, so where the driver is not loaded the open fails and the step is
    // skipped.
    int fd = open("/sys/module/gpio_keys_polled/parameters/button_config", O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd >= 0) {
        // The driver expects the terminating zero as part of the text.
        ssize_t written = write(fd, keymap, sizeof keymap);
        (void)written;
        close(fd);
    }
    unlink("/var/orvani_inputd/rotate_270");
    setLCDBrightness(GetKeyShm(&gShmInfo, SLOT_BRIGHTNESS));
}

void startBackgroundMusic()
{
    oprintf("restore background music volume %d\n", restoreBackgroundMusic());
}

// The game counts come from the cache databases on a thread of their own
// while the screen shows the background and the loading animation.
void readGameCounts()
{
    LibraryJob job;
    // If the thread cannot start, the counts are skipped without a message and the start goes on.
    if (job.start("enableswapthread", prepare_job, nullptr) != 0)
        return;
    draw_back_internal("", "", "");
    drawprogress(getLangStr(75), {610, 360, 70, 10}, {610, 360, 70, 10}, false, libraryBusyCounters());
    // The windows are built after this returns, so they do not run beside the counting thread.
    job.wait();
}

void freeScreenResources()
{
    // Cached textures die with the renderer; they must go first.
    gTextSurfaceCache.clear();
    gIconCache.clear();
    gBgCache.clear();
    resetBackground();
    ScreenUninit();
}
} // namespace

void loadStoreUrls()
{
    // Emptied first, so loading a second time does not list the shops twice.
    gStoreUrls.clear();
    const char *path = "/mnt/SDCARD/System/storeurls.json";
    FILE *fp = fopen(path, "rb");
    if (!fp) {
        oprintf("open %s fail\n", path);
    } else {
        // Null to begin with, so the free() below is harmless when no text was loaded.
        char *text = nullptr;
        if (loadContent(path, fp, &text) != 0) {
            oprintf("load %s fail\n", path);
        } else if (cJSON *root = cJSON_Parse(text)) {
            const cJSON *element = nullptr;
            cJSON_ArrayForEach(element, root)
            {
                const cJSON *name = jsonGetItem(element, "name");
                const cJSON *url = jsonGetItem(element, "url");
                // An entry needs a name and an address, both non-empty strings. Others are passed
                // over without ending the loop.
                if (cJSON_IsString(name) && cJSON_IsString(url) && name->valuestring[0] && url->valuestring[0])
                    gStoreUrls.push_back({name->valuestring, url->valuestring});
            }
            cJSON_Delete(root);
        }
        free(text);
        fclose(fp);
    }
    // An empty list, or no address chosen yet, brings in the default host. With both present, the
    // current address stays, and it is not checked against the list. It is a strdup() copy because
    // it is released with free().
    if (gStoreUrls.empty() || !gStoreUrl) {
        free(gStoreUrl);
        gStoreUrl = strdup(kDefaultStoreHost);
    }
    oprintf("storeurl size = %d, url = %s\n", static_cast<int>(gStoreUrls.size()), gStoreUrl);
}

// Saves the menu was killed in (by the start script, the power key or a
// crash) leave their temporary files behind; none of them is ever read.
void removeLeftoverSaves()
{
    for (const char *path : {SYSTEM_SETTINGS_FILE, FAVOURITES_FILE, RECENT_LIST_FILE, LIST_POSITIONS_FILE,
                             WINDOW_STATE_FILE, HANDOFF_FILE})
        removeLeftoverTemporaries(path);
    removeLeftoverCalibrationTemporaries();
}

void cleanup(int code)
{
    setEnvironment("orvani_show", "no");
    {
        // The flag and the device change under one lock, so a thread that holds gMixerLock never
        // finds the flag set on a closed mixer.
        std::lock_guard<std::mutex> hold(gMixerLock);
        smixeropend = false;
        Mix_CloseAudio();
    }
    TTF_Quit();
    SDL_Quit();
    oprintf("quit\n");
    // A non-zero code does not return. The error branches in deskuiMain() rely on this, as they
    // have no return of their own; with 0 the caller goes on.
    if (code != 0)
        exit(code);
}

int deskuiMain(int argc, char **argv)
{
    initLogger(argc > 1 && strncmp(argv[1], "-d", 2) == 0 ? 0 : 1);
    testHookInit();
    loadFeatures();
    sBluetoothEnable = getFeatureBluetooth() != 0;
    sEnableBatteryTemp = getFeatureBatTemp();

    // The key test's flag outlives a crash during the test; left behind it
    // would keep the key daemon ignoring the volume and power keys.
    unlink("/tmp/keytestmode");
    InitKeyShm(&gShmInfo);
    removeLeftoverSaves();
    loadSystemState(&gShmInfo, &gThemePath);
    if (gEnableSSH == 0)
        runProgram({"/etc/init.d/sshd", "stop"});
    writeThemeHandOff();

    // Wi-Fi (station or access point from slots 14 and 15, then the
    // monitor), then the Bluetooth manager link and its reader.
    startNetwork();

    // The menu handles no signals: SIGTERM ends it as it ends any program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        fprintf(stderr, "Couldn't initialize SDL: %s\n", SDL_GetError());
        UninitKeyShm(&gShmInfo);
        exit(2);
    }
    oprintf("ttf inited\n");
    if (TTF_Init() < 0) {
        fprintf(stderr, "Couldn't initialize TTF: %s\n", TTF_GetError());
        SDL_Quit();
        UninitKeyShm(&gShmInfo);
        exit(2);
    }
    setEnvironment("orvani_show", "yes");
    chooseAudioDriver();

    s_disp_fd = open("/dev/disp", O_RDWR | O_CLOEXEC);
    setUILayerTransparent(0);
    setSdlHints();
    addControllerMappings();
    initJoyStick();
    // A connected Bluetooth audio device is the menu's output.
    std::string btAudio;
    if (check_process_exist("orvani_btmanager", 0, 0) >= 0 && getSpecifcBTDev("audio", &btAudio) == 1 &&
        !btAudio.empty()) {
        oprintf("use bluetooth : bluealsa\n");
        setEnvironment("AUDIODEV", "bluealsa");
    }

    // The window and renderer come before the mixer: SDL's audio thread reads
    // SDL's own hint list without a lock while window set-up adds to it.
    if (ScreenInit() != 0) {
        fprintf(stderr, "Couldn't set video mode in UI: %s\n", SDL_GetError());
        ScreenUninit();
        UninitKeyShm(&gShmInfo);
        cleanup(2);
    }

    if (openMixerOutput(kMixerRate) != 0) {
        oprintf("Mix_OpenAudio: %s\n", Mix_GetError());
        ScreenUninit();
        UninitKeyShm(&gShmInfo);
        cleanup(2);
    }
    Mix_AllocateChannels(4);
    SDL_ShowCursor(SDL_DISABLE);
    oprintf("sdl inited\n");

    SetKeyShm(&gShmInfo, SLOT_VOLUME_CHANGED, 0);
    int ledOn = GetKeyShm(&gShmInfo, SLOT_LED_SWITCH);
    int ledValue = GetKeyShm(&gShmInfo, SLOT_LED_VALUE);
    oprintf("menusytle level1 = %d, menusytle level1 = %d\n", GetKeyShm(&gShmInfo, SLOT_MENU_STYLE_L1),
            GetKeyShm(&gShmInfo, SLOT_MENU_STYLE_L2));
    oprintf("main ledon=%d\n", ledOn);
    oprintf("main ledvalue=%d\n", ledValue);
    setLEDScaleMax(ledOn > 0 && ledValue > 0 ? ledValue : 0);

    applyTime();
    loadThemeList();
    setProcessorSpeed();
    if (!chooseThemeAndLoadSkin()) {
        fprintf(stderr, "Couldn't initialize skin: %s\n", SDL_GetError());
        uninit_skin();
        freeScreenResources();
        UninitKeyShm(&gShmInfo);
        cleanup(2);
    }
    mkdir("/mnt/UDISK/Store/", 0777);
    mkdir("/mnt/UDISK/Apps", 0777);
    mkdir("/mnt/UDISK/Downloads", 0777);
    // Before the catalogue reads the apps: an install the menu was killed in
    // may have left an app only aside.
    storeStartUpCleanup();
    writeHotkeyShow();
    // The store's in-memory state is cleared and its download record folder
    // set to /mnt/UDISK/Store/Apps here once the store is in.
    loadStoreUrls();
    makeSdcardFolders();
    initLang();
    startStatusThreads();
    write2File("/sys/class/gpio/gpio227/value", "0");
    write2File("/sys/class/motor/voltage", motorVoltageForLevel(GetKeyShm(&gShmInfo, SLOT_RUMBLE_LEVEL)));
    loadPinyinMap();
    oprintf("dir is %s\n", argc > 1 ? argv[1] : "");
    loadEmusApps();
    setupDevice();
    startBackgroundMusic();
    readGameCounts();

    WindowStack windows;
    setUpApplication();
    restoreWindowStack(windows);
    runWindows(windows);

    stopStatusThreads();
    freeWindows(windows);
    uninit_skin();
    // The app icons (gAppIconList) are deleted here once the catalogue is in.
    freeScreenResources();
    saveRecentList();
    // Before the slots go: a status callback reading a detached slot would
    // take Wi-Fi for switched off and end the supplicant.
    stopNetwork();
    UninitKeyShm(&gShmInfo);
    closeJoyStick();
    if (s_disp_fd >= 0)
        close(s_disp_fd);
    oprintf("what happen\n");
    free(gThemePath);
    gThemePath = nullptr;
    (void)sBluetoothEnable;
    cleanup(0);
    return 0;
}
