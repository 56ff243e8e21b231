#include "deskui/network/network_pages.h"

#include "deskui/network/bt_menu.h"
#include "deskui/network/hotspot_menu.h"
#include "deskui/network/model/bt_link.h"
#include "deskui/network/lobby_page.h"
#include "deskui/network/model/wifi_conf_leftovers.h"
#include "deskui/network/model/wifi_events.h"
#include "deskui/network/model/wifi_lists.h"
#include "deskui/network/model/wifi_monitor.h"
#include "deskui/network/model/wifi_timing.h"
#include "deskui/network/store_pages.h"
#include "deskui/network/wifi_menu.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/list_page_registry.h"
#include "deskui/shell/status_sources.h"
#include "deskui/shell/test_hook.h"
#include "common/settings_store.h"

#include <cstdlib>

// The sink is postCommandEvent itself, with no translation between the two enums, so a difference
// in numbers has to stop the build.
static_assert(int(WIFI_EVENT_SCAN_DONE) == int(CODE_WIFI_SCAN_DONE) &&
                  int(WIFI_EVENT_CONNECTED) == int(CODE_WIFI_CONNECTED) &&
                  int(WIFI_EVENT_CONNECT_FAILED) == int(CODE_WIFI_CONNECT_FAILED) &&
                  int(WIFI_EVENT_FORGOTTEN) == int(CODE_WIFI_FORGOTTEN),
              "the Wi-Fi events are the menu's command codes");

namespace {
ListMenu *buildWifiPage(const ListPageContext &)
{
    return new WifiMenu();
}

ListMenu *buildHotspotPage(const ListPageContext &)
{
    return new HotspotMenu();
}

ListMenu *buildBluetoothPage(const ListPageContext &)
{
    return new BTMenu();
}

int specificBtDevice(const char *word, std::string *address)
{
    return getSpecifcBTDev(word, address);
}

bool wifiStatusView(WifiStatusView *out)
{
    // One copy is taken first, so stage, name and signal strength come from the same reading.
    WPA_MSG status = wifiStatus();
    out->stage = status.stage;
    out->ssid = status.ssid;
    out->rssi = status.rssi;
    return true;
}

// Tests of the running menu shorten the control's fixed pauses; the
// product never sets this.
void applyTestTiming()
{
    if (!gTestHookEnabled)
        return;
    // A divisor that is zero, negative or not a number becomes 1: "10" gives 10, "0" and "abc"
    // give 1.
    if (const char *divisor = getenv("DESKUI_TEST_WIFI_TIME_DIVISOR"))
        gWifiTimeDivisor = atoi(divisor) > 0 ? atoi(divisor) : 1;
}
} // namespace

void registerNetworkPages()
{
    registerListPage(NETWORK_TYPE_WIFI, {buildWifiPage, nullptr});
    registerListPage(NETWORK_TYPE_HOTSPOT, {buildHotspotPage, nullptr});
    registerListPage(NETWORK_TYPE_BLUETOOTH, {buildBluetoothPage, nullptr});
    registerLobbyPage();
    registerStorePages();
}

void installNetworkSources()
{
    gWifiEventSink = postCommandEvent;
    gWifiStatusSource = wifiStatusView;
    gBtConnectedCount = btConnectedDeviceCount;
    gBtSpecificDevice = specificBtDevice;
    gBtMarkDisconnected = btMarkDisconnected;
}

void startNetwork()
{
    applyTestTiming();
    removeLeftoverWifiSaves();
    installNetworkSources();
    wifiStartup();
    btStartup(getFeatureBluetooth() != 0);
}

void stopNetwork()
{
    stopStore();
    stopWifiMonitor();
    btShutdown();
}
