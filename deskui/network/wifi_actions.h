#pragma once
// What the Wi-Fi page's rows and popups do. The ones that talk to the
// station run on a progress dialog's worker thread, so the screen keeps
// drawing while the tools take their seconds.
#include "deskui/network/model/wifi_records.h"
#include "deskui/shell/action.h"

#include <string>

// Joins a network (with a passphrase when one was typed).
class WifiConnectAction : public Action {
public:
    WifiConnectAction(const WIFI_ITEM &network, const std::string &passphrase, bool withPassphrase)
        : mNetwork(network), mPassphrase(passphrase), mWithPassphrase(withPassphrase)
    {
    }
    ~WifiConnectAction() override;
    int dowork(void *arg) override;

private:
    WIFI_ITEM mNetwork;
    std::string mPassphrase;
    bool mWithPassphrase;
};

class WifiReconnectAction : public Action {
public:
    explicit WifiReconnectAction(const std::string &ssid) : mSsid(ssid) {}
    int dowork(void *arg) override;

private:
    std::string mSsid;
};

class WifiRemoveAction : public Action {
public:
    explicit WifiRemoveAction(const std::string &ssid) : mSsid(ssid) {}
    int dowork(void *arg) override;

private:
    std::string mSsid;
};

// Runs its action under a progress dialog with its string, which takes the
// action over; closes the popup it was chosen in (63).
class WifiDialogAction : public Action {
public:
    WifiDialogAction(int message, Action *action) : mMessage(message), mAction(action) {}
    ~WifiDialogAction() override { delete mAction; }
    int dowork(void *arg) override;

private:
    int mMessage;
    Action *mAction;
};

// The keyboard's action: joins with the typed passphrase; closes the keyboard.
class WifiConnectDialogAction : public Action {
public:
    explicit WifiConnectDialogAction(const WIFI_ITEM &network) : mNetwork(network) {}
    int dowork(void *arg) override;

private:
    WIFI_ITEM mNetwork;
};

// "Change Password": the keyboard instead of the popup menu.
class PopupImeAction : public Action {
public:
    explicit PopupImeAction(const WIFI_ITEM &network) : mNetwork(network) {}
    int dowork(void *arg) override;

private:
    WIFI_ITEM mNetwork;
};

// A network row chosen: the saved network's popup, a connect for an open
// network, the passphrase keyboard for a protected one.
class WifiItemAction : public Action {
public:
    explicit WifiItemAction(const WIFI_ITEM &network) : mNetwork(network) {}
    int dowork(void *arg) override;
    const WIFI_ITEM &network() const { return mNetwork; }

private:
    WIFI_ITEM mNetwork;
};

// The Wi-Fi switch: the radio request, waited for with a limit; the
// settings file is written once the new state is in.
class WifiRadioSwitchAction : public Action {
public:
    int dowork(void *arg) override;
};

// Leaves the running access point for the station (the page opened with
// Wi-Fi on while a hostapd still runs), then asks for the saved list and a scan.
class WifiStationModeAction : public Action {
public:
    explicit WifiStationModeAction(int hostapdPid) : mHostapdPid(hostapdPid) {}
    int dowork(void *arg) override;

private:
    int mHostapdPid;
};

// The pending popup becomes a progress dialog running work (owned by it).
void showWifiProgress(int message, Action *work);
