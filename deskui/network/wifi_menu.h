#pragma once
// The Wi-Fi page (window type 25): the on/off row and, while Wi-Fi is on,
// the networks of the last scan, the connected one first. Choosing a
// network joins it (asking for a passphrase when it is protected) or, for a
// saved one, offers Connect, Change Password and Forget. Its "wifimonitor"
// thread follows slot 14 and refreshes the saved list off the screen's thread;
// closing the page never waits for it (a refresh may be waiting on wpa_cli):
// the thread owns what it shares with the page and ends on its own.
#include "deskui/network/wifi_menu_drawer.h"
#include "deskui/network/wifi_rows.h"

#include <memory>
#include <string>

struct WifiPageWatch;

class WifiMenu : public WifiMenuDrawer {
public:
    WifiMenu();
    ~WifiMenu() override;

    int select() override;
    int onUnhandledEvent(int code) override;
    void draw() override;

    // The SSID of the row chosen last (empty before the first).
    const std::string &chosenSsid() const { return mChosenSsid; }
    // A network row, or null for the switch and notice rows.
    WifiItem *networkRow(int index) const;

    // The page monitors not ended yet (a closed page's may still be
    // finishing a refresh).
    static int monitorThreadsAlive();

private:
    WifiIcons mIcons;
    SwitchImages mSwitch;
    std::vector<WIFI_ITEM> mNetworks; // the page's copy of the last scan
    std::string mChosenSsid;
    std::shared_ptr<WifiPageWatch> mWatch; // shared with its monitor thread

    bool hotspotOn() const;
    void showOnlySwitch();
    void showScanResults();
    void setConnectedMarks(const std::string &ssid);
    void refreshSavedList();
};
