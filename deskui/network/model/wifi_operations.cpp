/*
 * Drives the station through sequences of wpa_cli commands to join, rejoin or forget a network,
 * and posts an event when a join or a forget is over. A join takes the saved entry's number or
 * adds an entry, configures and selects it, saves, then polls the status until the stage settles.
 * DHCP does not run here: a successful join only sets the request that the monitor thread serves
 * in its cycle.
 */
#include "deskui/network/model/wifi_operations.h"

#include "common/logger.h"
#include "common/settings_store.h"
#include "deskui/network/model/wifi_events.h"
#include "deskui/network/model/wifi_lists.h"
#include "deskui/network/model/wifi_monitor.h"
#include "deskui/network/model/wpa_cli.h"
#include "deskui/network/model/wpa_output.h"

#include "deskui/network/model/wifi_timing.h"

#include <unistd.h>

namespace {
int failed(const char *why)
{
    oprintf("wifi connect: %s\n", why);
    POST_WIFI_EVENT(WIFI_EVENT_CONNECT_FAILED);
    return WIFI_EVENT_CONNECT_FAILED;
}

// The number of a new network entry; -1 when the tool gave none.
int addNetwork()
{
    std::string output;
    wpaCli({"add_network"}, &output);
    return parseNetworkNumber(output.data(), output.size());
}
} // namespace

int wifiConnect(const WIFI_ITEM &network, const std::string &passphrase, bool withPassphrase)
{
    // Checked before anything runs: the tool would take a malformed one
    // into the configuration, or refuse it half-way through the sequence.
    if (withPassphrase && !isValidWifiPassphrase(passphrase))
        return failed("the passphrase is not 8 to 63 printable characters or 64 hex digits");

    // A saved entry that carries no number leaves id at -1, so it takes the add_network path too.
    WIFI_ITEM saved;
    int id = findSavedNetwork(network.ssid, &saved) ? saved.networkId : -1;
    if (id < 0)
        id = addNetwork();
    if (id < 0)
        return failed("add_network gave no network number");
    std::string n = std::to_string(id);

    wpaCli({"set_network", n, "ssid", ssidOperand(network.ssid)});
    if (withPassphrase)
        wpaCli({"set_network", n, "psk", pskOperand(passphrase)});
    else
        wpaCli({"set_network", n, "key_mgmt", "NONE"});
    wpaCli({"select_network", n});
    wpaCli({"enable_network", n});
    wpaCli({"save_config"});
    sync();
    wifiPause(kWifiConnectSettleMs);

    // Selecting one network disabled the others: enable them again by their
    // own numbers, which are sparse once a network has been forgotten.
    for (const WIFI_ITEM &other : savedNetworks())
        if (other.networkId >= 0 && other.networkId != id)
            wpaCli({"enable_network", std::to_string(other.networkId)});
    // The earlier save ran while the other networks were still disabled, so the configuration is
    // written again with them enabled.
    wpaCli({"save_config"});
    rx_wifi_do_list_network();

    WPA_MSG msg;
    // INACTIVE and 4WAY_HANDSHAKE end the polling just as COMPLETED does, but only COMPLETED
    // passes the test after the loop. Eleven polls with a pause of 1000 ms each give up after
    // about 11 s plus the time the status calls take.
    for (int poll = 0; poll < kWifiConnectPolls; ++poll) {
        wifiPause(kWifiConnectPollMs);
        msg = rx_get_wpa_msg();
        if (msg.stage != WIFI_STAGE_OTHER && msg.stage != WIFI_STAGE_SCANNING)
            break;
    }
    if (msg.stage != WIFI_STAGE_COMPLETED)
        return failed("not connected");
    oprintf("try dhcp\n");
    requestWifiDhcpRestart();
    // While this slot is non-zero and a supplicant runs, the monitor's callback switches to
    // access-point mode, which would end the connection just made.
    SetKeyShm(&gShmInfo, SLOT_HOSTAP, 0);
    wifiPause(kWifiConnectedPauseMs);
    POST_WIFI_EVENT(WIFI_EVENT_CONNECTED);
    return WIFI_EVENT_CONNECTED;
}

void wifiReconnect(const std::string &ssid)
{
    WIFI_ITEM saved;
    if (!findSavedNetwork(ssid, &saved) || saved.networkId < 0)
        return;
    wpaCli({"select_network", std::to_string(saved.networkId)});
    wpaCli({"save_config"});
    sync();
}

void wifiForget(const std::string &ssid)
{
    WIFI_ITEM saved;
    if (findSavedNetwork(ssid, &saved) && saved.networkId >= 0) {
        wpaCli({"remove_network", std::to_string(saved.networkId)});
        wpaCli({"save_config"});
        sync();
    }
    // This refresh and the event below also happen when no saved entry matched, so a caller gets
    // its event either way.
    rx_wifi_do_list_network();
    POST_WIFI_EVENT(WIFI_EVENT_FORGOTTEN);
}
