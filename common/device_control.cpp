/*
 * Turns small user-facing levels into the raw numbers that the display driver, the sysfs
 * attributes and the mixers take, and reads battery, USB and GPIO state back. The colour setters
 * share their stored levels with the settings store. The Bluetooth functions share a file instead:
 * detectBtAlsaControl writes the control's name there, each volume change reads it, and
 * clearBtAlsaControl removes it, so Bluetooth volume follows only after a detection has found a
 * control.
 */
#include "common/device_control.h"

#include "common/child_process.h"
#include "common/file_helpers.h"
#include "common/logger.h"
#include "common/settings_store.h"
#include "platform/disp.h"
#include "platform/mixer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {
const char kDisplayAttrFolder[] = "/sys/devices/virtual/disp/disp/attr/";
const char kLedFolder[] = "/sys/class/led_anim/";
const char kBatteryStatus[] = "/sys/class/power_supply/axp2202-battery/status";
const char kBatteryCapacity[] = "/sys/class/power_supply/axp2202-battery/capacity";
const char kUsbOnline[] = "/sys/class/power_supply/axp2202-usb/online";
const char kSecondOutputDevice[] = "/dev/dsp1";

int writeNumber(const std::string &path, int value)
{
    return write2File(path.c_str(), std::to_string(value).c_str());
}

int writeColourAttr(const char *attr, int value)
{
    return writeNumber(std::string(kDisplayAttrFolder) + attr, value);
}

int writeLedAttr(const char *attr, const char *text)
{
    return write2File((std::string(kLedFolder) + attr).c_str(), text);
}

// The first bytes of a small sysfs attribute as text; false when unreadable.
bool readAttr(const char *path, char *text, size_t size)
{
    // The "e" mode closes the descriptor on exec, so programs started by other threads do not
    // inherit it.
    FILE *fp = fopen(path, "re");
    if (!fp)
        return false;
    // Reads one line at most and keeps its newline, which callers must tolerate; an empty
    // attribute counts as unreadable.
    bool ok = fgets(text, static_cast<int>(size), fp) != nullptr;
    fclose(fp);
    return ok;
}

// Gives each of the control's values the same number, stopping at the first one refused. A missing
// card or control is logged and otherwise ignored.
void setCardVolume(unsigned card, unsigned control, int value)
{
    struct mixer *mixer = mixer_open(card);
    if (!mixer) {
        oprintf("fail to open mixer %d\n", card);
        return;
    }
    struct mixer_ctl *ctl = mixer_get_ctl(mixer, control);
    if (!ctl) {
        oprintf("fail to open mixer %d ctl %d\n", card, control);
        mixer_close(mixer);
        return;
    }
    unsigned count = mixer_ctl_get_num_values(ctl);
    oprintf("set card %d ctl %d to %d, num_ctl_values %d\n", card, control, value, count);
    for (unsigned i = 0; i < count; ++i) {
        if (mixer_ctl_set_value(ctl, i, value) != 0) {
            fprintf(stderr, "Error: invalid value\n");
            break;
        }
    }
    mixer_close(mixer);
}

void setBtAudioVolume(int volume)
{
    // No file means no Bluetooth control was detected, an ordinary case that is passed over
    // silently.
    FILE *fp = fopen(BT_ALSA_CONTROL_FILE, "re");
    if (!fp)
        return;
    char control[128] = "";
    bool ok = fgets(control, sizeof control, fp) != nullptr;
    fclose(fp);
    if (!ok)
        return;
    control[strcspn(control, "\r\n")] = '\0';
    // Scales 0..20 to 0..127, multiplying first so the integer division loses little: 10 gives 63,
    // 20 gives 127.
    std::string value = std::to_string(volume * 127 / 20);
    // The name travels as one argument without a shell, so spaces in it need no quoting. The call
    // blocks until amixer ends.
    runProgram({"amixer", "-D", "bluealsa", "sset", control, value});
}

// The value goes in the second of the four words and the others stay zero.
int dispRequest(int fd, unsigned long request, uint64_t value)
{
    uint64_t args[4] = {0, value, 0, 0};
    return disp_request(fd, request, args);
}
} // namespace

int brightnessLevelToRaw(int level)
{
    // The offset keeps level 0 at raw 4 rather than 0; level 5 gives 112.
    return std::clamp(level, 0, 10) * 216 / 10 + 4;
}

int setLCDBrightness(int level)
{
    return setLCDBrightnessRaw(brightnessLevelToRaw(level));
}

// The raw value is passed on without clamping, so keeping it in range is up to the caller.
int setLCDBrightnessRaw(int raw)
{
    int fd = open(DISP_DEVICE, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -1;
    oprintf("setLCDBrightness %d\n", raw);
    int result = 0;
    if (dispRequest(fd, DISP_LCD_SET_BRIGHTNESS, static_cast<uint64_t>(raw)) < 0) {
        oprintf("ioctl error: %d, %s\n", errno, strerror(errno));
        result = -1;
    }
    close(fd);
    return result;
}

int getLCDBrightness()
{
    int fd = open(DISP_DEVICE, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The request's own return value is the brightness.
    int value = dispRequest(fd, DISP_LCD_GET_BRIGHTNESS, 0);
    close(fd);
    return value;
}

// The lowest level here and for contrast is 1, not 0, so the attribute is not written below 10.
void storeColorBrightness(int level)
{
    sColorBrightness = std::clamp(level, 1, 10);
}

void storeContrast(int level)
{
    sColorContrast = std::clamp(level, 1, 10);
}

void storeColorTemperature(int level)
{
    sColorTemperature = std::clamp(level, 0, 20);
}

void storeSaturation(int level)
{
    sColorSaturation = std::clamp(level, 0, 10);
}

// Stores first, because the written number is derived from the clamped stored level: 15 is stored
// as 10 and written as 100. The level stays stored even when the write fails.
int setColorBrightness(int level)
{
    storeColorBrightness(level);
    return writeColourAttr("enhance_bright", sColorBrightness * 10);
}

int setContrast(int level)
{
    storeContrast(level);
    return writeColourAttr("enhance_contrast", sColorContrast * 10);
}

// Level 10 is the neutral middle: 0 writes -50, 10 writes 0 and 20 writes 50.
int setColorTemperature(int level)
{
    storeColorTemperature(level);
    return writeColourAttr("color_temperature", (sColorTemperature - 10) * 5);
}

int setSaturation(int level)
{
    storeSaturation(level);
    return writeColourAttr("enhance_saturation", sColorSaturation * 10);
}

// Results are OR-ed together so that a failed write does not keep the later attributes from being
// tried; one failure makes the whole call -1.
int setLEDLR(const char *rgbHex, int duration, int cycles)
{
    int result = writeLedAttr("effect_enable", "1");
    result |= writeLedAttr("effect_rgb_hex_lr", rgbHex ? rgbHex : "");
    result |= writeLedAttr("effect_cycles_lr", std::to_string(cycles).c_str());
    result |= writeLedAttr("effect_duration_lr", std::to_string(duration).c_str());
    return result ? -1 : 0;
}

int setLEDEffectLR(int effect)
{
    return writeLedAttr("effect_lr", std::to_string(effect).c_str());
}

int setLEDEffectM(int effect)
{
    return writeLedAttr("effect_m", std::to_string(effect).c_str());
}

int setLEDScaleMax(int level)
{
    int value = std::min(level, 10) * 4;
    std::string text = std::to_string(value);
    writeLedAttr("max_scale", text.c_str());
    oprintf("setLEDScaleMax:%s\n", text.c_str());
    // The scaled value is returned whether or not the write succeeded; levels 10 and 12 both give
    // 40.
    return value;
}

int setRumble(bool on)
{
    return write2File("/sys/class/gpio/gpio227/value", on ? "1" : "0");
}

int setRumbleVoltage(int level)
{
    // The default serves level 5 and above; the steps below it are uneven, so they are listed
    // rather than computed.
    const char *value = "3500000";
    if (level <= 0)
        value = "500000";
    else if (level == 1)
        value = "2000000";
    else if (level == 2)
        value = "2500000";
    else if (level == 3)
        value = "3000000";
    else if (level == 4)
        value = "3300000";
    return write2File("/sys/class/motor/voltage", value);
}

int readGpio243Value()
{
    const char path[] = "/sys/class/gpio/gpio243/value";
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        oprintf("Cannot open file: %s\n", path);
        return -1;
    }
    // One byte more than is read, leaving room for the terminator. A failed or empty read ends as
    // empty text, which atoi turns into 0; only a failed open gives -1.
    char text[5] = "";
    ssize_t n = read(fd, text, 4);
    close(fd);
    text[n > 0 ? n : 0] = '\0';
    return atoi(text);
}

bool isBatteryCharging()
{
    char text[64];
    // Comparing just the first eight characters ignores the trailing newline; an unreadable status
    // counts as not charging.
    return readAttr(kBatteryStatus, text, sizeof text) && strncmp(text, "Charging", 8) == 0;
}

bool isUsbOnline()
{
    char text[8];
    return readAttr(kUsbOnline, text, sizeof text) && text[0] == '1';
}

int getBatteryCapacity()
{
    char text[16];
    return readAttr(kBatteryCapacity, text, sizeof text) ? atoi(text) : 0;
}

int readBatteryCapacity()
{
    char text[16];
    if (!readAttr(kBatteryCapacity, text, sizeof text))
        return -1;
    char *end = nullptr;
    // strtol leaves errno untouched on success, so an old error must be cleared before it is
    // tested.
    errno = 0;
    long value = strtol(text, &end, 10);
    if (end == text || errno != 0 || value < 0 || value > 100)
        return -1;
    // Trailing white space is accepted, other text is not: "57\n" gives 57, "57%" gives -1.
    while (*end == ' ' || *end == '\n' || *end == '\r' || *end == '\t')
        ++end;
    return *end == '\0' ? static_cast<int>(value) : -1;
}

// Card 0 counts downwards: volume 20 gives 0, 10 gives 24 and 1 gives 45. Volume 0 jumps to 63
// instead of continuing to 48.
int volumeToCard0Value(int volume)
{
    if (volume <= 0)
        return 63;
    if (volume > 20)
        return 0;
    return (20 - volume) * 48 / 20;
}

// Card 1 counts upwards: 10 gives 87, 20 gives 175.
int volumeToCard1Value(int volume)
{
    return std::clamp(volume, 0, 20) * 175 / 20;
}

// Each output is set independently, so a failure on one does not hold back the next.
int sunxi_set_volume(int volume)
{
    setCardVolume(0, 3, volumeToCard0Value(volume));
    if (access(kSecondOutputDevice, R_OK) == 0)
        setCardVolume(1, 9, volumeToCard1Value(volume));
    setBtAudioVolume(volume);
    return 0;
}

void detectBtAlsaControl()
{
    FILE *out = popen("amixer scontents -D bluealsa", "re");
    if (!out)
        return;
    const char phrase[] = "Simple mixer control ";
    char line[512];
    while (fgets(line, sizeof line, out)) {
        oprintf("check bt device %s", line);
        line[strcspn(line, "\r\n")] = '\0';
        const char *at = strstr(line, phrase);
        if (!at)
            continue;
        // The name runs from the first quote after the phrase to the last quote on the line, so an
        // apostrophe inside it survives: 'Dad's Buds - A2DP',0 yields Dad's Buds - A2DP.
        const char *open = strchr(at + strlen(phrase), '\'');
        const char *close = strrchr(line, '\'');
        if (!open || close <= open)
            continue;
        std::string name(open + 1, close);
        // The loop goes on after a match, so the last control listed is the one kept. With no
        // match, an earlier file stays as it was.
        writeFileAtomic(BT_ALSA_CONTROL_FILE, name.data(), name.size(), false);
    }
    pclose(out);
}

void clearBtAlsaControl()
{
    unlink(BT_ALSA_CONTROL_FILE);
}

void setUILayerTransparent(int flag)
{
    int fd = open(DISP_DEVICE, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    DispLayerConfig config;
    memset(&config, 0, sizeof config);
    config.channel = 1;
    config.layer_id = 0;
    // The second word carries the address of config, so the three requests below all work on the
    // same structure.
    uint64_t args[4] = {0, reinterpret_cast<uintptr_t>(&config), 1, 0};
    // The current configuration is read first so that the layer's other settings go back
    // unchanged; only the alpha fields are meant to differ.
    disp_request(fd, DISP_LAYER_GET_CONFIG, args);
    config.channel = 1;
    config.layer_id = 0;
    config.info.alpha_mode = flag ? 0 : 1;
    config.info.alpha_value = 255;
    disp_request(fd, DISP_LAYER_SET_CONFIG, args);
    disp_request(fd, DISP_LAYER_GET_CONFIG, args);
    close(fd);
}
