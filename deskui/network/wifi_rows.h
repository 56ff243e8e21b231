#pragma once
// The rows of the Wi-Fi page: the on/off switch, the "Hotspot is on" notice
// and one row per network with its signal, lock and connected marks. The
// images belong to the page; rows only point to them.
#include "deskui/network/model/wifi_records.h"
#include "deskui/network/wifi_menu_drawer.h"

#include <string>

struct SwitchImages {
    OrvaniSurface *on = nullptr;
    OrvaniSurface *off = nullptr;
};

// Draws the switch state of a slot: the on or off image at x, centred 2
// pixels below the row's middle, or "On"/"Off" without the images.
void drawSlotSwitch(const SDL_Rect &rect, int x, bool on, const SwitchImages &images);

class WifiOnOffLabel : public ActionRow {
public:
    WifiOnOffLabel(const SwitchImages &images, bool focusable) : mImages(images), mFocusable(focusable) {}
    void draw(SDL_Rect &rect, bool focused) override;
    bool focusable() override { return mFocusable; }

private:
    SwitchImages mImages;
    bool mFocusable;
};

class WifiLabel : public ActionRow {
public:
    void draw(SDL_Rect &rect, bool focused) override;
    // Nothing to choose while the hotspot is on.
    bool focusable() override { return false; }
};

struct WifiIcons {
    OrvaniSurface *locked = nullptr;
    OrvaniSurface *connected = nullptr;
    OrvaniSurface *signal[3] = {};
};

// The signal icon of a row (1 weakest to 3 strongest): -127 and other
// levels outside -126..127 give 1; the connected network gives 2 from -80
// to -71, the others below -80; else 3.
int wifiSignalIcon(int level, bool connected);

class WifiItem : public ActionRow {
public:
    WifiItem(const WIFI_ITEM &network, const WifiIcons &icons, Action *action);
    void draw(SDL_Rect &rect, bool focused) override;

    const std::string &ssid() const { return mSsid; }
    int level() const { return mLevel; }
    bool encrypted() const { return mEncrypted; }
    int mConnected;
    int signalIcon() const { return mSignalIcon; }

private:
    std::string mSsid;
    std::string mShownSsid;
    int mLevel;
    bool mEncrypted;
    int mSignalIcon;
    WifiIcons mIcons;
};

// An SSID as a row shows it: control characters as blanks.
std::string displayableSsid(const std::string &ssid);
