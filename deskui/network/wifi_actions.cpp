/*
 * Carries out what is chosen on the Wi-Fi page. WifiItemAction sorts a chosen network into popup,
 * direct join or keyboard; the popup's rows and the keyboard lead on to the connect, reconnect and
 * remove actions, which showWifiProgress puts on a progress dialog. The network is copied from
 * action to action, so a new scan may delete the row while its popup or dialog is still open.
 */
#include "deskui/network/wifi_actions.h"

#include "common/logger.h"
#include "common/settings_store.h"
#include "deskui/network/model/radio_switch.h"
#include "deskui/network/model/wifi_lists.h"
#include "deskui/network/model/wifi_modes.h"
#include "deskui/network/model/wifi_monitor.h"
#include "deskui/network/model/wifi_operations.h"
#include "deskui/network/network_keyboard.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/list_popup.h"
#include "deskui/shell/progress_dialog.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/window.h"

#include <cstring>

namespace {
constexpr int kStrWifi = 111;
constexpr int kStrConnect = 113;
constexpr int kStrChangePassword = 183;
constexpr int kStrForget = 184;

OrvanisWindow *passphraseKeyboard(const WIFI_ITEM &network)
{
    return new NetworkKeyboard(kStrWifi, new WifiConnectDialogAction(network), kStrConnect, true);
}
} // namespace

void showWifiProgress(int message, Action *work)
{
    clearPopupList();
    gPopupList.push_back(new ProgressDialog(message, work, true));
}

WifiConnectAction::~WifiConnectAction()
{
    // The buffer is wiped before the string gives it back; a plain memset here could be dropped as
    // a write nobody reads. An empty passphrase wipes zero bytes.
    explicit_bzero(&mPassphrase[0], mPassphrase.size());
}

int WifiConnectAction::dowork(void *)
{
    return wifiConnect(mNetwork, mPassphrase, mWithPassphrase);
}

int WifiReconnectAction::dowork(void *)
{
    wifiReconnect(mSsid);
    return 0;
}

int WifiRemoveAction::dowork(void *)
{
    wifiForget(mSsid);
    return 0;
}

int WifiDialogAction::dowork(void *)
{
    if (mAction) {
        showWifiProgress(mMessage, mAction);
        // The dialog owns the action now; left set, the pointer would be deleted again by the
        // destructor.
        mAction = nullptr;
    }
    return CODE_CLOSE;
}

int WifiConnectDialogAction::dowork(void *arg)
{
    const char *typed = static_cast<const char *>(arg);
    // A null text becomes an empty passphrase, since a std::string cannot be built from null.
    showWifiProgress(kStrWifi, new WifiConnectAction(mNetwork, typed ? typed : "", true));
    return CODE_CLOSE;
}

int PopupImeAction::dowork(void *)
{
    clearPopupList();
    gPopupList.push_back(passphraseKeyboard(mNetwork));
    return CODE_CLOSE;
}

int WifiItemAction::dowork(void *)
{
    WIFI_ITEM saved;
    // A saved entry with a negative id is handled like an unsaved network, by the branches below.
    if (findSavedNetwork(mNetwork.ssid, &saved) && saved.networkId >= 0) {
        // The 3 is the number of rows below and must change with them.
        PopupShape shape = popupShapeFor(3);
        std::vector<PopupRow> rows = {
            {kStrConnect, new WifiDialogAction(kStrConnect, new WifiReconnectAction(mNetwork.ssid)), true},
            {kStrChangePassword, new PopupImeAction(mNetwork), true},
            {kStrForget, new WifiDialogAction(kStrForget, new WifiRemoveAction(mNetwork.ssid)), true},
        };
        pushListPopup(kStrWifi, shape.background, buildPopupMenu(rows, shape.y, shape.height));
    } else if (!mNetwork.encrypted) {
        showWifiProgress(kStrWifi, new WifiConnectAction(mNetwork, "", false));
    } else if (gWinList) {
        OrvanisWindow *keyboard = passphraseKeyboard(mNetwork);
        keyboard->init();
        gWinList->push_back(keyboard);
    }
    return -1;
}

int WifiRadioSwitchAction::dowork(void *)
{
    // The slot's present value picks the request: 0 asks for on, other values for off.
    bool on = GetKeyShm(&gShmInfo, SLOT_WIFI) == 0;
    oprintf(on ? "wifi on\n" : "wifi off\n");
    if (requestWifiRadio(on) != 0)
        return CODE_BACK;
    // The service has set slot 14; the file keeps the state it really took.
    saveSystemState(&gShmInfo, gThemePath);
    return CODE_BACK;
}

int WifiStationModeAction::dowork(void *)
{
    oprintf("switch to wifi mode\n");
    switch2WpaMode(mHostapdPid);
    rx_wifi_do_list_network();
    setWifiScanRequested(true);
    return CODE_BACK;
}
