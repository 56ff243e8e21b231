#include "deskui/network/wifi_menu.h"

#include "common/logger.h"
#include "common/process_lookup.h"
#include "common/settings_store.h"
#include "deskui/network/model/wifi_lists.h"
#include "deskui/network/model/wifi_monitor.h"
#include "deskui/network/wifi_actions.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/notify_window.h"
#include "deskui/shell/text.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/window.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <thread>

// What the page and its "wifimonitor" thread share; the thread holds it
// until it ends, so a page may close while it waits on a tool.
struct WifiPageWatch {
    std::mutex lock;
    std::condition_variable wake;
    bool running = true;       // the page is open (sMonitorRunning)
    bool refreshSaved = false; // a saved-list refresh asked for
};

namespace {
std::atomic<int> sMonitorThreads{0};

constexpr int kStrWifi = 111;
constexpr int kStrScanning = 120;
constexpr int kStrConnectFailed = 135;
constexpr int kStrOk = 46;
constexpr int kSlotLookMs = 100;

void postSlotEvent(int code)
{
    if (postCommandEvent(code) != 0)
        oprintf("%s : %d Failed to push SDL event: %s\n", __func__, __LINE__, SDL_GetError());
}

// Follows slot 14 every 100 ms and runs the refreshes the page asks for.
// Events go out under the lock only while the page is open, so none comes
// after the page has gone.
void monitor_thread(std::shared_ptr<WifiPageWatch> watch)
{
    pthread_setname_np(pthread_self(), "wifimonitor");
    int last = GetKeyShm(&gShmInfo, SLOT_WIFI);
    std::unique_lock<std::mutex> hold(watch->lock);
    while (watch->running) {
        if (watch->refreshSaved) {
            watch->refreshSaved = false;
            hold.unlock();
            rx_wifi_do_list_network();
            hold.lock();
            continue;
        }
        watch->wake.wait_for(hold, std::chrono::milliseconds(kSlotLookMs));
        if (!watch->running)
            break;
        int now = GetKeyShm(&gShmInfo, SLOT_WIFI);
        if (last == 0 && now == 1) {
            postSlotEvent(CODE_WIFI_SLOT_ON);
            last = 1;
        } else if (last != 0 && now == 0) {
            postSlotEvent(CODE_WIFI_SLOT_OFF);
            last = 0;
        }
    }
    hold.unlock();
    --sMonitorThreads;
}
} // namespace

WifiMenu::WifiMenu() : mWatch(std::make_shared<WifiPageWatch>())
{
    mIcons.locked = networkThemeImage("skin/wifi-locked.png");
    mIcons.connected = networkThemeImage("skin/wifi-connected.png");
    mIcons.signal[0] = networkThemeImage("skin/ic-setting-wifi-01.png");
    mIcons.signal[1] = networkThemeImage("skin/ic-setting-wifi-02.png");
    mIcons.signal[2] = networkThemeImage("skin/ic-setting-wifi-03.png");
    mSwitch.on = networkThemeImage("skin/sw-on.png");
    mSwitch.off = networkThemeImage("skin/sw-off.png");

    if (!hotspotOn()) {
        if (GetKeyShm(&gShmInfo, SLOT_WIFI) != 0) {
            int hostapd = check_process_exist("hostapd", 0, 0);
            if (hostapd >= 0) {
                // Leaving the access point takes seconds: under a progress
                // dialog, which then asks for the saved list and a scan.
                showWifiProgress(kStrWifi, new WifiStationModeAction(hostapd));
            } else {
                mWatch->refreshSaved = true;
                setWifiScanRequested(true);
            }
        }
        addRow(new WifiOnOffLabel(mSwitch, true));
    } else {
        addRow(new WifiLabel());
        addRow(new WifiOnOffLabel(mSwitch, false));
    }
    ++sMonitorThreads;
    std::thread(monitor_thread, mWatch).detach();
}

WifiMenu::~WifiMenu()
{
    {
        std::lock_guard<std::mutex> hold(mWatch->lock);
        mWatch->running = false;
        mWatch->wake.notify_all();
    }
    clearItemList();
    delete mIcons.locked;
    delete mIcons.connected;
    for (OrvaniSurface *icon : mIcons.signal)
        delete icon;
    delete mSwitch.on;
    delete mSwitch.off;
}

bool WifiMenu::hotspotOn() const
{
    return GetKeyShm(&gShmInfo, SLOT_HOSTAP) != 0;
}

WifiItem *WifiMenu::networkRow(int index) const
{
    return dynamic_cast<WifiItem *>(rowAt(index));
}

int WifiMenu::monitorThreadsAlive()
{
    return sMonitorThreads;
}

void WifiMenu::refreshSavedList()
{
    std::lock_guard<std::mutex> hold(mWatch->lock);
    mWatch->refreshSaved = true;
    mWatch->wake.notify_all();
}

int WifiMenu::select()
{
    if (hotspotOn())
        return -1;
    // The switch row carries no action of its own, so the base class would do nothing for it.
    if (mCurrPos == 0) {
        showWifiProgress(kStrWifi, new WifiRadioSwitchAction());
        return -1;
    }
    // Noted before the action runs, because CODE_WIFI_CONNECTED marks the row with this name.
    if (WifiItem *row = networkRow(mCurrPos))
        mChosenSsid = row->ssid();
    return WifiMenuDrawer::select();
}

void WifiMenu::showOnlySwitch()
{
    clearItemList();
    addRow(new WifiOnOffLabel(mSwitch, true));
    mCurrPos = 0;
}

void WifiMenu::showScanResults()
{
    // Copied, since clearItemList deletes the row that holds it.
    std::string cursorSsid;
    if (WifiItem *row = networkRow(mCurrPos))
        cursorSsid = row->ssid();
    clearItemList();
    addRow(new WifiOnOffLabel(mSwitch, true));
    mNetworks = copyScanList();
    oprintf("get_wifi_scan_result return %d\n", static_cast<int>(mNetworks.size()));
    // Points into mNetworks, which must stay unchanged until the rows are built.
    const WIFI_ITEM *first = nullptr;
    for (const WIFI_ITEM &network : mNetworks) {
        if (network.connected) {
            first = &network;
            break;
        }
    }
    if (first)
        addRow(new WifiItem(*first, mIcons, new WifiItemAction(*first)));
    for (const WIFI_ITEM &network : mNetworks)
        if (&network != first)
            addRow(new WifiItem(network, mIcons, new WifiItemAction(network)));
    // The cursor stays on the network it was on, wherever the new scan put it.
    int cursor = 0;
    // Row 0 is the switch and the rows after it are networks, so networkRow is not null here. If
    // the name is gone from the scan, the cursor goes to the switch.
    for (int i = 1; i < getListNum() && !cursorSsid.empty(); ++i)
        if (networkRow(i)->ssid() == cursorSsid)
            cursor = i;
    // Without a name the position is kept but held inside the list: 4 becomes 2 when three rows
    // remain.
    mCurrPos = cursorSsid.empty() ? std::min(mCurrPos, getListNum() - 1) : cursor;
    setWifiScanRequested(false);
}

void WifiMenu::setConnectedMarks(const std::string &ssid)
{
    // An empty name clears the marks; otherwise rows sharing the SSID are marked together.
    for (int i = 0; i < getListNum(); ++i)
        if (WifiItem *row = networkRow(i))
            row->mConnected = !ssid.empty() && row->ssid() == ssid;
}

int WifiMenu::onUnhandledEvent(int code)
{
    switch (code) {
    case CODE_WIFI_SCAN_DONE:
        if (hotspotOn())
            return -1;
        showScanResults();
        return CODE_REDRAW;
    case CODE_WIFI_CONNECTED:
        oprintf("event wifi %s id %d\n", "connected", mCurrPos);
        // By name: a scan since the choice may have moved the rows.
        setConnectedMarks(mChosenSsid);
        return CODE_REDRAW;
    case CODE_WIFI_FORGOTTEN:
        oprintf("event wifi %s id %d\n", "disconnected", mCurrPos);
        setConnectedMarks("");
        return CODE_REDRAW;
    case CODE_WIFI_STATE_CHANGED: {
        WPA_MSG status = wifiStatus();
        setConnectedMarks(status.stage == WIFI_STAGE_COMPLETED ? status.ssid : "");
        return CODE_REDRAW;
    }
    case CODE_WIFI_CONNECT_FAILED:
        setConnectedMarks("");
        if (gWinList) {
            OrvanisWindow *notice = new NotifyWindow(getLangStr(kStrConnectFailed), getLangStr(kStrOk), nullptr);
            notice->init();
            gWinList->push_back(notice);
        }
        return -1;
    case CODE_WIFI_SLOT_OFF:
        if (hotspotOn())
            return -1;
        showOnlySwitch();
        setWifiScanRequested(false);
        return CODE_REDRAW;
    case CODE_WIFI_SLOT_ON:
        if (hotspotOn())
            return -1;
        refreshSavedList();
        setWifiScanRequested(true);
        showOnlySwitch();
        return CODE_REDRAW;
    default:
        return -1;
    }
}

void WifiMenu::draw()
{
    WifiMenuDrawer::draw();
    // Fewer than two rows means the switch alone, with no network listed yet. With the hotspot on
    // there are two rows, so the text stays away.
    if (getListNum() < 2 && GetKeyShm(&gShmInfo, SLOT_WIFI) != 0)
        DrawString(gListFontTxt, {0, 70, 1280, 580}, getLangStr(kStrScanning), gListColorTxt, ALIGN_CENTER);
}
