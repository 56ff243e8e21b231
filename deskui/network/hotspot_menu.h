#pragma once
// The hotspot page (window type 38): the switch into access-point mode and
// the access point's name and passphrase, each edited on the keyboard and
// saved in /etc/wifi/hostapd.conf. Closing the page saves the settings file.
#include "deskui/network/wifi_menu_drawer.h"
#include "deskui/network/wifi_rows.h"

#include <string>
#include <sys/types.h>

// The name and passphrase as the file holds them, read again only when the
// file changed (the rows draw them on every frame).
class HotspotValues {
public:
    explicit HotspotValues(std::string file) : mFile(std::move(file)) {}
    const std::string &name();
    const std::string &passphrase();

private:
    void reloadIfChanged();
    std::string mFile;
    std::string mName;
    std::string mPassphrase;
    bool mLoaded = false;
    time_t mMtime = 0;
    long mMtimeNs = 0;
    off_t mSize = -1;
    ino_t mInode = 0;
};

class HotspotMenu : public WifiMenuDrawer {
public:
    explicit HotspotMenu(const std::string &file = "/etc/wifi/hostapd.conf");
    ~HotspotMenu() override;

private:
    OrvaniSurface *mTextField;
    SwitchImages mSwitch;
    HotspotValues mValues;
};

// The switch: flips slot 15 at once and changes the mode under a progress dialog.
class HotspotSwitchAction : public Action {
public:
    int dowork(void *arg) override;
};

// Opens the keyboard for the row's key; the typed text goes to a HotspotWriteAction.
class HotspotImePopupAction : public Action {
public:
    HotspotImePopupAction(std::string file, std::string key, int title)
        : mFile(std::move(file)), mKey(std::move(key)), mTitle(title)
    {
    }
    int dowork(void *arg) override;

private:
    std::string mFile;
    std::string mKey;
    int mTitle;
};

// Saves the typed value; a new name restarts a running access point. 60.
class HotspotWriteAction : public Action {
public:
    HotspotWriteAction(std::string file, std::string key) : mFile(std::move(file)), mKey(std::move(key)) {}
    int dowork(void *arg) override;

private:
    std::string mFile;
    std::string mKey;
};
