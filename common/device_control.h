#pragma once
#include <string>

// Setters and readers of the console's hardware. Every call opens and closes
// its own device handle, so they may be called from any thread.

#define DISP_DEVICE "/dev/disp"
#define BT_ALSA_CONTROL_FILE "/tmp/bt_alsa_volume_dev"

// Backlight level 0..10 (clamped) mapped to raw 4..220.
int setLCDBrightness(int level);
int brightnessLevelToRaw(int level);
// 0 on success, -1 when the device cannot be opened or the request fails.
int setLCDBrightnessRaw(int raw);
// The current raw value, -1 when the device cannot be opened.
int getLCDBrightness();

// Display colour enhancement; each clamps, stores the level and writes the
// attribute. 0 on success, -1 when the attribute cannot be written.
int setColorBrightness(int level);
int setContrast(int level);
int setColorTemperature(int level);
int setSaturation(int level);
// The same levels clamped and stored only, the display left as it is.
void storeColorBrightness(int level);
void storeContrast(int level);
void storeColorTemperature(int level);
void storeSaturation(int level);

// LED animation driver.
int setLEDLR(const char *rgbHex, int duration, int cycles);
int setLEDEffectLR(int effect);
int setLEDEffectM(int effect);
// Writes min(level, 10) x 4 to max_scale and returns that value.
int setLEDScaleMax(int level);

// Rumble motor.
int setRumble(bool on);
int setRumbleVoltage(int level);

int readGpio243Value();

bool isBatteryCharging();
bool isUsbOnline();
int getBatteryCapacity();
// The capacity in percent, or -1 when the attribute is missing or holds no
// number from 0 to 100 (getBatteryCapacity reads those as 0).
int readBatteryCapacity();

// Volume 0..20 on sound card 0, card 1 while /dev/dsp1 is readable, and the
// Bluetooth audio control while one is connected. Always 0.
int sunxi_set_volume(int volume);
int volumeToCard0Value(int volume);
int volumeToCard1Value(int volume);
void detectBtAlsaControl();
void clearBtAlsaControl();

// Per-pixel alpha (flag set) or opaque global alpha on the front program's layer.
void setUILayerTransparent(int flag);
