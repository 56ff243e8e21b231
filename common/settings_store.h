#pragma once
#include "platform/varcell.h"

#include <string>

// The setting slots by number; the table of what each holds, its range and
// its default lives with the load in settings_store.cpp.
enum SettingSlot {
    SLOT_VOLUME = 0,
    SLOT_BRIGHTNESS = 1,
    SLOT_KEYMAP = 2,
    SLOT_MUTE = 3,
    SLOT_VOLUME_CHANGED = 4,
    SLOT_BGM_VOLUME = 5,
    SLOT_NETPLAY = 6,
    SLOT_CPUFREQ = 7,
    SLOT_LED_SWITCH = 8,
    SLOT_MENU_STYLE_L1 = 9,
    SLOT_LED_VALUE = 10,
    SLOT_MENU_STYLE_L2 = 11,
    SLOT_RUMBLE_LEVEL = 12,
    SLOT_DIM_TIME = 13,
    SLOT_WIFI = 14,
    SLOT_HOSTAP = 15,
    SLOT_BLUETOOTH = 16,
    SLOT_UNUSED = 17,
    SLOT_OSD_SHORTCUT = 18,
    SLOT_CONFIRM_SWAP = 19,
};

#define SYSTEM_SETTINGS_FILE "/mnt/UDISK/system.json"
#define ZONEINFO_FOLDER "/usr/share/zoneinfo"

// The program's one handle on the slots.
extern ShmInfo gShmInfo;

// Library variables: one set per program, filled by the load.
extern char *gStoreUrl; // owned copy, or null
extern int sSyncTimeFromNetwork;
extern int s24HourClock;
extern int sColorBrightness;
extern int sColorContrast;
extern int sColorTemperature;
extern int sColorSaturation;
extern int gEnableHomeWindow;
extern int gAllowFocusOnTab;
extern int gEnableFavoriteTab;
extern int gEnableRecentPlayedTab;
extern int gEnableBestsTab;
extern int gEnableRetroGameTab;
extern int gEnablePortsTab;
extern int gEnableAppsTab;
extern int gEnableNetPlayTab;
extern int gUseJoystick;
extern int gEnableKeyTone;
extern int gEnableSSH;
extern int sEnableBatteryTemp;

// Fills the slots and library variables from the settings file, or applies
// the defaults when it is missing or invalid. themePath (may be null)
// receives a new malloc'ed copy of the theme path, or null.
void loadSystemState(ShmInfo *shm, char **themePath);
// Whether a load writes the colour levels it takes to the display, as the
// programs do, or only keeps them (a reader of the text alone).
enum SettingsColours { SETTINGS_COLOURS_TO_DISPLAY, SETTINGS_COLOURS_KEPT };
// The same over the file's text (null for a missing file). 0 when the text
// was a settings object, -1 when the defaults were applied instead.
int loadSystemStateText(ShmInfo *shm, const char *text, char **themePath,
                        SettingsColours colours = SETTINGS_COLOURS_TO_DISPLAY);
// A factory reset deletes the settings file so the next start takes the
// defaults: from then on until the program ends, the full save writes
// nothing, so no later save (a page closing, a theme switch) brings the old
// settings back.
void stopSystemStateSaves();
bool systemStateSavesStopped();
// Writes the whole settings file; a non-null themePath becomes "theme".
void saveSystemState(ShmInfo *shm, const char *themePath);
// The text the full save writes; empty when it cannot be built.
std::string systemStateText(ShmInfo *shm, const char *themePath);
// Rewrites one numeric member, moving it to the end. 0 on success, -1 when the
// caller must fall back to the full save.
int saveSystemStateKey(const char *name, int value);
// The one-member save over the file's text (null for a missing file): *out
// gets the text to write. 0 on success, -1 when the text is not an object.
int systemStateKeyText(const char *text, const char *name, int value, std::string *out);

void loadFeatures();
int getFeatureBluetooth();
int getFeatureSuspend();
int getFeatureBatTemp();

// The quick-menu key combination name of slot 18's value, null outside 0..21.
const char *getOsdShortcutName(int index);
constexpr int kOsdShortcutCount = 22;

int get24HourClock();
void set24HourClock(int value);
int getSyncTimeFromNetwork();
void setSyncTimeFromNetwork(int value);
// The zone name relative to the zone folder; empty while none is set.
std::string getTimeZone();
// Stores at most 255 characters; a path under the zone folder keeps only the
// part after it.
void setTimeZone(const char *zone);
// The zone file of a zone name when it names a regular file inside the zone
// folder (no "..", no way out through links); empty otherwise.
std::string zoneFileOf(const std::string &zone);
int getColorBrightness();
int getContrast();
int getColorTemperature();
int getSaturation();
