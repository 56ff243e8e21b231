/*
 * Carries the system settings between a JSON file, the shared-memory slots and this process's
 * variables. A load parses the text and applies it member by member, or sets the defaults when it
 * is not a JSON object. A full save builds a new document from slots and variables and replaces
 * the file; a single-key save edits the existing document and keeps its other members. Feature
 * switches come from a separate file and are not part of a save. The time zone has its own lock,
 * and a flag that is never cleared can end full saves for the rest of the process.
 */
#include "common/settings_store.h"

#include "common/device_control.h"
#include "common/file_helpers.h"
#include "common/localized_json.h"
#include "common/logger.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

ShmInfo gShmInfo;

// Heap text or null, replaced through setStoreUrl, which frees the old text: a pointer to it must
// not be kept across a load.
char *gStoreUrl = nullptr;
// The starting values from here to gEnableSSH equal those of applyDefaults. They matter for
// members that are applied only when present, since a file without them leaves these values in
// force.
int sSyncTimeFromNetwork = 1;
int s24HourClock = 1;
int sColorBrightness = 5;
int sColorContrast = 5;
int sColorTemperature = 10;
int sColorSaturation = 5;
int gEnableHomeWindow = 1;
int gAllowFocusOnTab = 1;
int gEnableFavoriteTab = 1;
int gEnableRecentPlayedTab = 1;
int gEnableBestsTab = 1;
int gEnableRetroGameTab = 1;
int gEnablePortsTab = 1;
int gEnableAppsTab = 1;
int gEnableNetPlayTab = 1;
int gUseJoystick = 1;
int gEnableKeyTone = 1;
int gEnableSSH = 0;
// Comes from features.json; applyDefaults and the settings file do not touch it.
int sEnableBatteryTemp = 0;

namespace {
constexpr size_t kTimeZoneMax = 255;

// These two values stand when no features file can be read or it lacks the member.
int sFeatureBluetooth = 0;
int sFeatureSuspend = 1;

// Guards sTimeZone, which is handed out only as a copy.
std::mutex gTimeZoneMutex;
std::string sTimeZone;

// The position is the index getOsdShortcutName takes, so an entry inserted in the middle would
// rename all that follow.
const char *const sOSDShorcutList[kOsdShortcutCount] = {
    "MENU+SELECT", "MENU+START",   "MENU+MENU", "MENU+L2",   "MENU+R2",  "MENU+L",    "MENU+R",   "MENU+A",
    "MENU+B",      "MENU+X",       "MENU+Y",    "SELECT+START", "SELECT+L2", "SELECT+R2", "SELECT+L", "SELECT+R",
    "START+L2",    "START+R2",     "START+L",   "START+R",   "MENU+L2+R2", "OFF",
};

// The old text is freed before the new one is copied, so url must not point into gStoreUrl. Null
// clears the setting.
void setStoreUrl(const char *url)
{
    free(gStoreUrl);
    gStoreUrl = url ? strdup(url) : nullptr;
}

// Where a load sends its four colour levels. The loading code calls through this table and need
// not know which set it was given.
struct ColourSetters {
    int (*brightness)(int);
    int (*contrast)(int);
    int (*temperature)(int);
    int (*saturation)(int);
};

// Wraps a function without a result so that it fits the table's int pointers; the wrapper returns
// 0.
template <void (*store)(int)> int storeOnly(int level)
{
    store(level);
    return 0;
}

// The order must follow the struct's members. All four have the same type, so a swapped pair would
// compile unnoticed.
const ColourSetters kColoursToDisplay = {setColorBrightness, setContrast, setColorTemperature, setSaturation};
const ColourSetters kColourLevelsOnly = {storeOnly<storeColorBrightness>, storeOnly<storeContrast>,
                                         storeOnly<storeColorTemperature>, storeOnly<storeSaturation>};

// Used only when the text as a whole is unusable. A valid object with members missing takes the
// fallbacks written in applyFile instead, so a default changed here must be changed there too:
// volume is 14 in both. The language is left as it is.
void applyDefaults(ShmInfo *shm, const ColourSetters &colours)
{
    SetKeyShm(shm, SLOT_VOLUME, 14);
    SetKeyShm(shm, SLOT_KEYMAP, 0);
    SetKeyShm(shm, SLOT_MUTE, 0);
    SetKeyShm(shm, SLOT_BGM_VOLUME, 10);
    SetKeyShm(shm, SLOT_BRIGHTNESS, 6);
    SetKeyShm(shm, SLOT_NETPLAY, 0);
    SetKeyShm(shm, SLOT_CPUFREQ, 0);
    SetKeyShm(shm, SLOT_LED_SWITCH, 1);
    SetKeyShm(shm, SLOT_LED_VALUE, 4);
    SetKeyShm(shm, SLOT_MENU_STYLE_L1, 1);
    SetKeyShm(shm, SLOT_MENU_STYLE_L2, 0);
    SetKeyShm(shm, SLOT_RUMBLE_LEVEL, 4);
    SetKeyShm(shm, SLOT_DIM_TIME, 300);
    SetKeyShm(shm, SLOT_WIFI, 0);
    SetKeyShm(shm, SLOT_HOSTAP, 0);
    SetKeyShm(shm, SLOT_BLUETOOTH, 0);
    SetKeyShm(shm, SLOT_CONFIRM_SWAP, 0);
    SetKeyShm(shm, SLOT_OSD_SHORTCUT, 0);
    {
        std::lock_guard<std::mutex> lock(gTimeZoneMutex);
        sTimeZone.clear();
    }
    s24HourClock = 1;
    sSyncTimeFromNetwork = 1;
    setStoreUrl(nullptr);
    colours.brightness(5);
    colours.contrast(5);
    colours.temperature(10);
    colours.saturation(5);
    gEnableHomeWindow = 1;
    gAllowFocusOnTab = 1;
    gEnableFavoriteTab = 1;
    gEnableRecentPlayedTab = 1;
    gEnableBestsTab = 1;
    gEnableRetroGameTab = 1;
    gEnablePortsTab = 1;
    gEnableAppsTab = 1;
    gEnableNetPlayTab = 1;
    gUseJoystick = 1;
    gEnableKeyTone = 1;
    gEnableSSH = 0;
}

// The member's number, or false when it is missing or not a number.
bool numberOf(const cJSON *root, const char *name, int *value)
{
    // The lookup may return the localized variant. *value is untouched on false, and valueint
    // drops a fraction, so 3.7 counts as 3.
    const cJSON *item = jsonGetItem(root, name);
    if (!cJSON_IsNumber(item))
        return false;
    *value = item->valueint;
    return true;
}

const char *stringOf(const cJSON *root, const char *name)
{
    // The text belongs to the JSON tree and ends with it; whoever keeps it must copy it.
    const cJSON *item = jsonGetItem(root, name);
    return cJSON_IsString(item) ? item->valuestring : nullptr;
}

// A number within 0..max, tested as unsigned so a negative value fails, to the
// slot; the default otherwise.
void loadRanged(ShmInfo *shm, const cJSON *root, const char *name, int slot, unsigned max, int fallback)
{
    int v;
    // With a maximum of 20, 20 is kept and 21 falls back; -1 turns into a huge unsigned number and
    // falls back too.
    bool ok = numberOf(root, name, &v) && static_cast<unsigned>(v) <= max;
    SetKeyShm(shm, slot, ok ? v : fallback);
}

void loadFlagSlot(ShmInfo *shm, const cJSON *root, const char *name, int slot, int fallback)
{
    int v;
    // A saved 2 is stored as 1. A JSON true is not a number and so gives the fallback.
    SetKeyShm(shm, slot, numberOf(root, name, &v) ? (v != 0) : fallback);
}

// A flag kept only when the member is present.
void loadFlagSlotIfPresent(ShmInfo *shm, const cJSON *root, const char *name, int slot)
{
    int v;
    // Without the member the slot keeps what it holds, unlike loadFlagSlot, which would overwrite
    // it.
    if (numberOf(root, name, &v))
        SetKeyShm(shm, slot, v != 0);
}

void loadStoredSlot(ShmInfo *shm, const cJSON *root, const char *name, int slot, int fallback)
{
    int v;
    // No range is tested: readers of the slot get the number as saved, a negative one included.
    SetKeyShm(shm, slot, numberOf(root, name, &v) ? v : fallback);
}

void loadFlagVariable(const cJSON *root, const char *name, int *target)
{
    int v;
    // A missing member leaves the variable's present value, not a default.
    if (numberOf(root, name, &v))
        *target = v != 0;
}

// Stores the number itself and does not reduce it to 0 or 1; a missing member resets the variable
// to the fallback.
void loadStoredVariable(const cJSON *root, const char *name, int *target, int fallback)
{
    int v;
    *target = numberOf(root, name, &v) ? v : fallback;
}

void loadColour(const cJSON *root, const char *name, int (*setter)(int))
{
    int v;
    // Without the member the setter is not called and the present level stays.
    if (numberOf(root, name, &v))
        setter(v);
}

void applyFile(ShmInfo *shm, const cJSON *root, char **themePath, const ColourSetters &colours)
{
    loadRanged(shm, root, "vol", SLOT_VOLUME, 20, 14);
    loadRanged(shm, root, "keymap", SLOT_KEYMAP, 1, 0);
    loadFlagSlot(shm, root, "mute", SLOT_MUTE, 0);
    loadRanged(shm, root, "bgmvol", SLOT_BGM_VOLUME, 20, 10);
    loadRanged(shm, root, "brightness", SLOT_BRIGHTNESS, 10, 6);
    // The language takes effect at once: the members after it are looked up
    // under the new language's localized names.
    if (const char *language = stringOf(root, "language"))
        setSystemLanguage(language);
    // Null means the caller does not want the theme. Otherwise *themePath is overwritten with a
    // copy to free(), or with null when the theme is missing or its path does not exist, so an
    // older text must be freed beforehand.
    if (themePath) {
        const char *theme = stringOf(root, "theme");
        struct stat st;
        *themePath = theme && stat(theme, &st) == 0 ? strdup(theme) : nullptr;
    }
    loadFlagSlot(shm, root, "netplay", SLOT_NETPLAY, 0);
    loadFlagSlotIfPresent(shm, root, "wifi", SLOT_WIFI);
    loadFlagSlotIfPresent(shm, root, "hostap", SLOT_HOSTAP);
    loadFlagSlotIfPresent(shm, root, "bluetooth", SLOT_BLUETOOTH);
    int v;
    // A positive number is kept as it is; zero, a negative or a missing one gives 0.
    SetKeyShm(shm, SLOT_CPUFREQ, numberOf(root, "cpufreq", &v) && v > 0 ? v : 0);
    loadFlagSlot(shm, root, "ledswitch", SLOT_LED_SWITCH, 1);
    loadStoredSlot(shm, root, "ledvalue", SLOT_LED_VALUE, 4);
    loadStoredSlot(shm, root, "menustylel1", SLOT_MENU_STYLE_L1, 1);
    loadStoredSlot(shm, root, "menustylel2", SLOT_MENU_STYLE_L2, 0);
    loadRanged(shm, root, "rumblelevel", SLOT_RUMBLE_LEVEL, 5, 4);
    loadStoredSlot(shm, root, "dimtime", SLOT_DIM_TIME, 300);
    // A missing member clears the URL, whereas a missing or refused time zone leaves the present
    // one.
    setStoreUrl(stringOf(root, "storeurl"));
    loadFlagVariable(root, "usenetworktime", &sSyncTimeFromNetwork);
    loadFlagVariable(root, "24hourclock", &s24HourClock);
    if (const char *zone = stringOf(root, "timezone")) {
        std::string name(zone, strnlen(zone, kTimeZoneMax));
        // The name later becomes the target of /tmp/localtime: only a real
        // zone file is taken.
        if (!zoneFileOf(name).empty()) {
            // Taken only for the assignment, after zoneFileOf has finished its file system calls.
            std::lock_guard<std::mutex> lock(gTimeZoneMutex);
            sTimeZone = name;
        } else {
            oprintf("ignore invalid timezone %s\n", name.c_str());
        }
    }
    loadColour(root, "colortemperature", colours.temperature);
    loadColour(root, "colorbrightness", colours.brightness);
    loadColour(root, "colorcontrast", colours.contrast);
    loadColour(root, "colorsaturation", colours.saturation);
    loadStoredVariable(root, "enablehome", &gEnableHomeWindow, 1);
    loadStoredVariable(root, "focusontab", &gAllowFocusOnTab, 1);
    loadFlagSlot(shm, root, "bconfirm", SLOT_CONFIRM_SWAP, 0);
    loadStoredSlot(shm, root, "osdshortcut", SLOT_OSD_SHORTCUT, 0);
    loadStoredVariable(root, "favoritetab", &gEnableFavoriteTab, 1);
    loadStoredVariable(root, "recentplayedtab", &gEnableRecentPlayedTab, 1);
    loadStoredVariable(root, "beststab", &gEnableBestsTab, 1);
    loadStoredVariable(root, "retrogametab", &gEnableRetroGameTab, 1);
    loadStoredVariable(root, "portstab", &gEnablePortsTab, 1);
    loadStoredVariable(root, "appstab", &gEnableAppsTab, 1);
    loadStoredVariable(root, "netplaytab", &gEnableNetPlayTab, 1);
    // 0 to 3 are kept; 4, -1 or a missing member gives 1.
    gUseJoystick = numberOf(root, "usejoystick", &v) && static_cast<unsigned>(v) <= 3 ? v : 1;
    loadFlagVariable(root, "enablekeytone", &gEnableKeyTone);
    loadFlagVariable(root, "enablessh", &gEnableSSH);
}

// The whole file as a new NUL-terminated text (free() it); null when it
// cannot be opened or read.
char *readWholeFile(const char *path, const char *name)
{
    FILE *fp = fopen(path, "re");
    if (!fp)
        return nullptr;
    char *text = nullptr;
    if (loadContent(name, fp, &text) != 0) {
        // loadContent may fail after storing a buffer. The null set above makes this free harmless
        // when it stored none.
        free(text);
        text = nullptr;
    }
    fclose(fp);
    return text;
}

// Reads and parses a JSON file whole; null when it cannot be opened, read or parsed.
cJSON *readJsonFile(const char *path, const char *name)
{
    // Unlike the one-argument function of this name, it refuses text after the JSON value; name
    // serves only the log messages.
    char *text = readWholeFile(path, name);
    cJSON *root = text ? cJSON_ParseWithOpts(text, nullptr, 1) : nullptr; // trailing bytes mean a damaged file
    free(text);
    return root;
}

// True for the member itself and its localized variants ("name.<language>").
bool isMemberOrVariant(const char *member, const char *name)
{
    size_t n = strlen(name);
    // "vol" takes in "VOL" and "vol.ch.lang" but not "volume". The character at n may be read
    // because the n before it matched.
    return strncasecmp(member, name, n) == 0 && (member[n] == '\0' || member[n] == '.');
}
} // namespace

// Returns 0 when the text was applied and -1 when the defaults were. In the second case *themePath
// is not written, so the caller must give it a value first.
int loadSystemStateText(ShmInfo *shm, const char *text, char **themePath, SettingsColours colours)
{
    const ColourSetters &setters = colours == SETTINGS_COLOURS_TO_DISPLAY ? kColoursToDisplay : kColourLevelsOnly;
    cJSON *root = text ? cJSON_ParseWithOpts(text, nullptr, 1) : nullptr; // trailing bytes mean a damaged file
    // Null text, a parse error and a document that is not an object, such as an array, all end
    // here; cJSON_Delete accepts the null.
    if (!cJSON_IsObject(root)) {
        cJSON_Delete(root);
        applyDefaults(shm, setters);
        return -1;
    }
    applyFile(shm, root, themePath, setters);
    cJSON_Delete(root);
    return 0;
}

void loadSystemState(ShmInfo *shm, char **themePath)
{
    // A missing or unreadable file gives null, which loadSystemStateText turns into the defaults.
    char *text = readWholeFile(SYSTEM_SETTINGS_FILE, SYSTEM_SETTINGS_FILE);
    loadSystemStateText(shm, text, themePath);
    free(text);
}

// An empty result means failure, which saveSystemState takes as a reason to leave the file alone.
std::string systemStateText(ShmInfo *shm, const char *themePath)
{
    cJSON *root = cJSON_CreateObject();
    if (!root)
        return "";
    auto number = [&](const char *name, int value) { cJSON_AddNumberToObject(root, name, value); };
    auto slot = [&](int index) { return GetKeyShm(shm, index); };
    std::string language = getSystemLanguage();
    std::string zone = getTimeZone();

    // The names must equal those applyFile looks up, or a setting would be lost at the next load.
    // The document starts empty, so members of the old file that are not listed here, localized
    // variants included, disappear with a full save.
    number("vol", slot(SLOT_VOLUME));
    number("keymap", slot(SLOT_KEYMAP));
    number("mute", slot(SLOT_MUTE) ? 1 : 0);
    number("bgmvol", slot(SLOT_BGM_VOLUME));
    number("brightness", slot(SLOT_BRIGHTNESS));
    // vol, keymap, mute, bgmvol, brightness and language make six. The number calls drop their
    // results, so the count shows whether each was added; with fewer, the text is given up rather
    // than saved without them.
    if (!cJSON_AddStringToObject(root, "language", language.c_str()) || cJSON_GetArraySize(root) != 6) {
        cJSON_Delete(root);
        return "";
    }
    // Left out when null; the next load then finds no theme.
    if (themePath)
        cJSON_AddStringToObject(root, "theme", themePath);
    number("hostap", slot(SLOT_HOSTAP));
    number("netplay", slot(SLOT_NETPLAY));
    number("wifi", slot(SLOT_WIFI));
    number("cpufreq", slot(SLOT_CPUFREQ));
    number("ledswitch", slot(SLOT_LED_SWITCH));
    number("ledvalue", slot(SLOT_LED_VALUE));
    number("menustylel1", slot(SLOT_MENU_STYLE_L1));
    number("menustylel2", slot(SLOT_MENU_STYLE_L2));
    if (gStoreUrl)
        cJSON_AddStringToObject(root, "storeurl", gStoreUrl);
    number("bluetooth", slot(SLOT_BLUETOOTH));
    number("usenetworktime", sSyncTimeFromNetwork);
    number("24hourclock", s24HourClock);
    if (!zone.empty())
        cJSON_AddStringToObject(root, "timezone", zone.c_str());
    number("rumblelevel", slot(SLOT_RUMBLE_LEVEL));
    number("dimtime", slot(SLOT_DIM_TIME));
    number("colorbrightness", sColorBrightness);
    number("colorcontrast", sColorContrast);
    number("colortemperature", sColorTemperature);
    number("colorsaturation", sColorSaturation);
    number("enablehome", gEnableHomeWindow);
    number("focusontab", gAllowFocusOnTab);
    number("bconfirm", slot(SLOT_CONFIRM_SWAP));
    number("osdshortcut", slot(SLOT_OSD_SHORTCUT));
    number("favoritetab", gEnableFavoriteTab);
    number("recentplayedtab", gEnableRecentPlayedTab);
    number("beststab", gEnableBestsTab);
    number("retrogametab", gEnableRetroGameTab);
    number("portstab", gEnablePortsTab);
    number("appstab", gEnableAppsTab);
    number("netplaytab", gEnableNetPlayTab);
    number("usejoystick", gUseJoystick);
    number("enablekeytone", gEnableKeyTone);
    number("enablessh", gEnableSSH);

    // The printed text is a buffer of its own, so the tree can be deleted before the text is
    // copied.
    char *printed = cJSON_Print(root);
    cJSON_Delete(root);
    std::string text = printed ? printed : "";
    free(printed);
    return text;
}

namespace {
// Nothing sets it back to false, so a stop lasts until the process ends. It is atomic because a
// save may run on another thread than the stop.
std::atomic<bool> sSavesStopped{false};
}

void stopSystemStateSaves()
{
    sSavesStopped = true;
}

bool systemStateSavesStopped()
{
    return sSavesStopped;
}

void saveSystemState(ShmInfo *shm, const char *themePath)
{
    // Without this test, a save after the reset would write the values still in memory back into
    // the file.
    if (sSavesStopped) {
        oprintf("settings not saved: they were reset until the restart\n");
        return;
    }
    std::string text = systemStateText(shm, themePath);
    if (text.empty())
        return;
    // Another program may read the file at any moment: it is replaced whole.
    writeFileAtomic(SYSTEM_SETTINGS_FILE, text.data(), text.size(), true);
}

// Null text starts a new object, while text that is not an object gives -1. *out is assigned only
// on success.
int systemStateKeyText(const char *text, const char *name, int value, std::string *out)
{
    cJSON *root = text ? cJSON_ParseWithOpts(text, nullptr, 1) : cJSON_CreateObject();
    if (!cJSON_IsObject(root)) {
        cJSON_Delete(root);
        return -1;
    }
    // Every spelling of the member goes, localized ones included, so that no
    // stale copy can win the next load's lookup.
    for (cJSON *item = root->child; item;) {
        // Fetched first, because deleting the item destroys its link to the next one.
        cJSON *next = item->next;
        if (item->string && isMemberOrVariant(item->string, name))
            cJSON_Delete(cJSON_DetachItemViaPointer(root, item));
        item = next;
    }
    // Setting vol to 9 in {"vol":5,"vol.ch.lang":7} leaves one member, "vol":9, at the end of the
    // object.
    cJSON_AddNumberToObject(root, name, value);
    char *printed = cJSON_Print(root);
    cJSON_Delete(root);
    if (!printed)
        return -1;
    out->assign(printed);
    free(printed);
    return 0;
}

int saveSystemStateKey(const char *name, int value)
{
    char *text = nullptr;
    struct stat st;
    // A missing file and an unreadable one must be told apart: the first is created with just this
    // key, but replacing the second that way would lose all its other settings.
    bool exists = stat(SYSTEM_SETTINGS_FILE, &st) == 0;
    if (exists)
        text = readWholeFile(SYSTEM_SETTINGS_FILE, SYSTEM_SETTINGS_FILE);
    std::string updated;
    int rc = exists && !text ? -1 : systemStateKeyText(text, name, value, &updated);
    free(text);
    if (rc != 0) {
        oprintf("parse json %s fail while save %s\n", SYSTEM_SETTINGS_FILE, name);
        return -1;
    }
    // The file's own data is still flushed before the rename; only the flush of all file systems
    // is left out.
    if (writeFileAtomic(SYSTEM_SETTINGS_FILE, updated.data(), updated.size(), false) != 0) {
        oprintf("open %s fail\n", SYSTEM_SETTINGS_FILE);
        return -1;
    }
    oprintf("write %s to %s\n", updated.c_str(), SYSTEM_SETTINGS_FILE);
    return 0;
}

void loadFeatures()
{
    cJSON *root = readJsonFile("/mnt/SDCARD/features.json", "features.json");
    // The second file is tried only when the card has none. A damaged file on the card does not
    // lead to it, and the starting values stay.
    if (!root && access("/mnt/SDCARD/features.json", F_OK) != 0)
        root = readJsonFile("/usr/orvani/features.json", "features.json");
    if (!root)
        return;
    int v;
    if (numberOf(root, "bluetooth", &v))
        sFeatureBluetooth = v;
    if (numberOf(root, "suspend", &v)) {
        sFeatureSuspend = v;
        // The flag is only created here; a non-zero value does not remove one that already exists.
        if (v == 0) {
            // keywatchd never dims the screen while this flag exists.
            int fd = open("/tmp/stay_awake", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0)
                close(fd);
        }
    }
    if (numberOf(root, "battemp", &v))
        sEnableBatteryTemp = v;
    cJSON_Delete(root);
}

int getFeatureBluetooth()
{
    return sFeatureBluetooth;
}

int getFeatureSuspend()
{
    return sFeatureSuspend;
}

int getFeatureBatTemp()
{
    return sEnableBatteryTemp;
}

const char *getOsdShortcutName(int index)
{
    // Gives null outside the list, so a caller with a saved number must test the result before
    // using it as text.
    if (index < 0 || index >= kOsdShortcutCount)
        return nullptr;
    return sOSDShorcutList[index];
}

int get24HourClock()
{
    return s24HourClock;
}

// Changes memory only; the file follows with the next full save. A value such as 2 is saved as it
// is and loaded again as 1.
void set24HourClock(int value)
{
    s24HourClock = value;
}

int getSyncTimeFromNetwork()
{
    return sSyncTimeFromNetwork;
}

void setSyncTimeFromNetwork(int value)
{
    sSyncTimeFromNetwork = value;
}

std::string getTimeZone()
{
    std::lock_guard<std::mutex> lock(gTimeZoneMutex);
    return sTimeZone;
}

void setTimeZone(const char *zone)
{
    if (!zone)
        return;
    // Takes a full path too: the part after the zoneinfo folder is kept, as in "Europe/Paris". One
    // slash is dropped because zoneFileOf refuses a name that starts with one. Whether the zone
    // exists is not tested here.
    const char *folder = strstr(zone, ZONEINFO_FOLDER);
    if (folder) {
        zone = folder + strlen(ZONEINFO_FOLDER);
        if (*zone == '/')
            ++zone;
    }
    std::lock_guard<std::mutex> lock(gTimeZoneMutex);
    sTimeZone.assign(zone, strnlen(zone, kTimeZoneMax));
}

std::string zoneFileOf(const std::string &zone)
{
    // ".." is refused anywhere in the name, even inside a longer component.
    if (zone.empty() || zone[0] == '/' || zone.find("..") != std::string::npos)
        return "";
    std::string path = std::string(ZONEINFO_FOLDER "/") + zone;
    char real[PATH_MAX];
    char folder[PATH_MAX];
    // Both paths are resolved, since the folder may itself be a link and the comparison below
    // would then fail for every zone.
    if (!realpath(path.c_str(), real) || !realpath(ZONEINFO_FOLDER, folder))
        return "";
    size_t n = strlen(folder);
    struct stat st;
    // The slash after the folder's length keeps out a neighbouring folder whose name merely begins
    // with the same text.
    if (strncmp(real, folder, n) != 0 || real[n] != '/' || stat(real, &st) != 0 || !S_ISREG(st.st_mode))
        return "";
    // The path is returned as named; the resolved one serves only the checks.
    return path;
}

// This and the three getters below return the recorded level without asking the display.
int getColorBrightness()
{
    return sColorBrightness;
}

int getContrast()
{
    return sColorContrast;
}

int getColorTemperature()
{
    return sColorTemperature;
}

int getSaturation()
{
    return sColorSaturation;
}
