// The Wi-Fi page in process (SDL's dummy drivers): its rows from a scan,
// the marks after the events, the hotspot's notice, what choosing a row
// opens, and the "Scanning" text.
#include "shell_test_env.h"

#include "common/settings_store.h"
#include "deskui/network/model/wifi_lists.h"
#include "deskui/network/model/wifi_monitor.h"
#include "deskui/network/model/bt_link.h"
#include "deskui/network/model/bt_result_stream.h"
#include "deskui/network/network_pages.h"
#include "deskui/network/model/process_signals.h"
#include "deskui/network/wifi_menu.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/ime_window.h"
#include "deskui/shell/list_popup.h"
#include "deskui/shell/progress_dialog.h"
#include "deskui/shell/status_sources.h"
#include "deskui/shell/window.h"
#include "sandbox_support.h"
#include "wifi_test_support.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <memory>
#include <unistd.h>

namespace {
// Sets just the four fields the page tests vary; whatever else WIFI_ITEM holds keeps its initial
// value. A test that needs a saved network's number sets networkId on the result itself.
WIFI_ITEM network(const std::string &ssid, int level, bool encrypted, bool connected = false)
{
    WIFI_ITEM item;
    item.ssid = ssid;
    item.level = level;
    item.encrypted = encrypted;
    item.connected = connected;
    return item;
}

// Names the rows from top to bottom. A row for which networkRow() gives null is not a network and
// reads as "<switch>", so one comparison checks both the order of the rows and where the switch
// stands.
std::vector<std::string> rowNames(WifiMenu &page)
{
    std::vector<std::string> names;
    for (int i = 0; i < page.getListNum(); ++i)
        names.push_back(page.networkRow(i) ? page.networkRow(i)->ssid() : "<switch>");
    return names;
}

// Starts at row 1 because row 0 is the switch and has no mark. Entry i therefore belongs to row i
// + 1: {0, 0, 1} means that row 3 is connected.
std::vector<int> connectedMarks(WifiMenu &page)
{
    std::vector<int> marks;
    for (int i = 1; i < page.getListNum(); ++i)
        marks.push_back(page.networkRow(i)->mConnected);
    return marks;
}

class WifiPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::loadBuiltInSkin();
        InitKeyShm(&gShmInfo);
        SetKeyShm(&gShmInfo, SLOT_WIFI, 0);
        SetKeyShm(&gShmInfo, SLOT_HOSTAP, 0);
        replaceSavedNetworks({});
        replaceScanList({});
        publishWifiStatus(WPA_MSG());
        gWinList = &mStack;
    }
    void TearDown() override
    {
        clearPopupList();
        freeWindows(mStack);
        gWinList = nullptr;
        sandbox::removeFile("/fakes/handlers/wpa_cli");
        setWifiScanRequested(false);
        // A closed page's monitor may still finish a refresh of the saved
        // list; the next test starts without it.
        EXPECT_TRUE(wifi_test::waitFor([] { return WifiMenu::monitorThreadsAlive() == 0; }, 20000));
        UninitKeyShm(&gShmInfo);
    }

    // A page with Wi-Fi on that has taken this scan.
    std::unique_ptr<WifiMenu> pageWithScan(const std::vector<WIFI_ITEM> &scan)
    {
        // The slot is set before the page is built and the list is replaced after it, so the
        // networks reach the page through the scan event, as they would when a scan ends while the
        // page is open.
        SetKeyShm(&gShmInfo, SLOT_WIFI, 1);
        auto page = std::make_unique<WifiMenu>();
        replaceScanList(scan);
        EXPECT_EQ(page->onUnhandledEvent(CODE_WIFI_SCAN_DONE), CODE_REDRAW);
        return page;
    }

    WindowStack mStack;
};
} // namespace

// The two kinds of row have different thresholds. A connected row shows 2 from -80 to -71 and 3 at
// -81 and at -70; another row changes from 2 to 3 between -81 and -80. The value -127 gives 1 for
// both, and so does 128 on a row that is not connected.
TEST(WifiSignalIcon, ConnectedAndOtherRowsCountLevelsApart)
{
    const struct {
        int level;
        bool connected;
        int icon;
    } cases[] = {
        {-85, true, 3}, {-85, false, 2}, {-75, true, 2}, {-75, false, 3}, {-80, true, 2}, {-81, true, 3},
        {-80, false, 3}, {-81, false, 2}, {-70, true, 3}, {-71, true, 2}, {-127, true, 1}, {-127, false, 1},
        {-126, false, 2}, {128, false, 1}, {127, true, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wifiSignalIcon(c.level, c.connected), c.icon) << c.level << " " << c.connected;
}

// Home comes second in the scan but moves up to row 1 as the connected network. Cafe and Far keep
// their scan order behind it.
TEST_F(WifiPage, AScanGivesTheSwitchThenTheConnectedNetworkThenTheOthers)
{
    auto page = pageWithScan({network("Cafe", -50, false), network("Home", -85, true, true),
                              network("Far", -85, true)});
    EXPECT_EQ(rowNames(*page), (std::vector<std::string>{"<switch>", "Home", "Cafe", "Far"}));
    // Home and Far have the same level, -85, and still differ: the connected row shows 3, the
    // other 2.
    EXPECT_EQ(page->networkRow(1)->signalIcon(), 3);
    EXPECT_EQ(page->networkRow(3)->signalIcon(), 2);
    EXPECT_TRUE(page->rowAt(0)->focusable());
    // One scan per request.
    EXPECT_FALSE(wifiScanRequested());
}

TEST_F(WifiPage, MarksFollowTheNetworkNotTheRow)
{
    auto page = pageWithScan({network("Cafe", -50, false), network("Home", -60, true)});
    page->mCurrPos = 2; // Home
    // With no saved networks, the encrypted Home has no stored passphrase to use, so choosing it
    // has to ask for one.
    replaceSavedNetworks({});
    EXPECT_EQ(page->select(), -1); // the keyboard for its passphrase
    EXPECT_EQ(page->chosenSsid(), "Home");
    ASSERT_FALSE(mStack.empty());
    EXPECT_EQ(mStack.back()->mType, WINDOW_TYPE_IME);
    // The cast relies on the window type checked on the line before.
    EXPECT_TRUE(static_cast<ImeWindow *>(mStack.back())->mWidget->mMasked);

    // A scan while the connect runs puts another network where Home was;
    // the cursor stays on Home, and the connected mark goes to Home.
    replaceScanList({network("Attic", -40, true), network("Cafe", -50, false), network("Home", -60, true)});
    page->onUnhandledEvent(CODE_WIFI_SCAN_DONE);
    EXPECT_EQ(rowNames(*page), (std::vector<std::string>{"<switch>", "Attic", "Cafe", "Home"}));
    // The new scan puts Attic first and pushes Home from row 2 to row 3. The cursor follows the
    // name, since staying at 2 would leave it on Cafe.
    EXPECT_EQ(page->mCurrPos, 3);
    // The event is a bare code without a network name. The page has to find the row by the SSID
    // chosen earlier, which now stands in row 3, the last of the three marks.
    page->onUnhandledEvent(CODE_WIFI_CONNECTED);
    EXPECT_EQ(connectedMarks(*page), (std::vector<int>{0, 0, 1}));

    page->onUnhandledEvent(CODE_WIFI_FORGOTTEN);
    EXPECT_EQ(connectedMarks(*page), (std::vector<int>{0, 0, 0}));

    // The status thread's news: connected only in the completed stage.
    WPA_MSG status;
    status.ssid = "Cafe";
    // The status already names Cafe here, but the stage is not the completed one, so no row may be
    // marked. The same name with the completed stage then marks row 2.
    status.stage = WIFI_STAGE_SCANNING;
    publishWifiStatus(status);
    page->onUnhandledEvent(CODE_WIFI_STATE_CHANGED);
    EXPECT_EQ(connectedMarks(*page), (std::vector<int>{0, 0, 0}));
    status.stage = WIFI_STAGE_COMPLETED;
    publishWifiStatus(status);
    page->onUnhandledEvent(CODE_WIFI_STATE_CHANGED);
    EXPECT_EQ(connectedMarks(*page), (std::vector<int>{0, 1, 0}));

    // A failed connect clears them and says so.
    size_t windows = mStack.size();
    page->onUnhandledEvent(CODE_WIFI_CONNECT_FAILED);
    EXPECT_EQ(connectedMarks(*page), (std::vector<int>{0, 0, 0}));
    ASSERT_EQ(mStack.size(), windows + 1);
    EXPECT_EQ(mStack.back()->mType, WINDOW_TYPE_POPUP);
}

TEST_F(WifiPage, ASavedNetworkOffersItsPopupAndAnOpenOneConnects)
{
    auto page = pageWithScan({network("Cafe", -50, false), network("Home", -60, true)});
    WIFI_ITEM saved = network("Home", -60, true);
    // The entry in the saved list is what makes choosing Home offer its popup instead of the
    // keyboard; the scan list is the same kind as in the test before.
    saved.networkId = 4;
    replaceSavedNetworks({saved});
    page->mCurrPos = 2;
    page->select();
    EXPECT_EQ(gLastListPopup.title, 111);
    EXPECT_EQ(gLastListPopup.labels, (std::vector<int>{113, 183, 184}));
    ASSERT_FALSE(mStack.empty());
    EXPECT_EQ(mStack.back()->mType, WINDOW_TYPE_POPUP);

    // An open network that is not saved: straight to the progress dialog.
    page->mCurrPos = 1;
    // The popup for Home is still on the stack, so the count is compared instead of expecting an
    // empty stack. The progress dialog goes to gPopupList and leaves mStack as it was.
    size_t windows = mStack.size();
    page->select();
    EXPECT_EQ(mStack.size(), windows);
    ASSERT_EQ(gPopupList.size(), 1u);
    EXPECT_NE(dynamic_cast<ProgressDialog *>(gPopupList.back()), nullptr);
}

// The Wi-Fi slot stays at 1 throughout, so the event codes alone change the page. Switching on
// asks for a scan but brings no rows back: Cafe is gone until a new scan is reported.
TEST_F(WifiPage, TheSwitchEventsLeaveOnlyTheSwitch)
{
    auto page = pageWithScan({network("Cafe", -50, false)});
    page->onUnhandledEvent(CODE_WIFI_SLOT_OFF);
    EXPECT_EQ(rowNames(*page), std::vector<std::string>{"<switch>"});
    EXPECT_FALSE(wifiScanRequested());
    page->onUnhandledEvent(CODE_WIFI_SLOT_ON);
    EXPECT_EQ(rowNames(*page), std::vector<std::string>{"<switch>"});
    EXPECT_TRUE(wifiScanRequested());
}

// The page refreshes the saved list on its thread when it opens with Wi-Fi
// on and when Wi-Fi comes on (event 53); wpa_cli may then take its whole
// 12 s. Closing the page is immediate all the same, and the thread ends on
// its own once the tool does.
TEST_F(WifiPage, ClosingThePageNeverWaitsForAHungTool)
{
    const char *hung = "wpa-cli-hung";
    sandbox::writeFile("/fakes/handlers/wpa_cli",
                       "#!/usr/bin/python3\nimport os\nos.execv('/bin/sleep', ['wpa-cli-hung', '60'])\n");
    chmod("/fakes/handlers/wpa_cli", 0755);
    for (bool onAtOpen : {true, false}) {
        SCOPED_TRACE(onAtOpen ? "opened with Wi-Fi on" : "Wi-Fi came on");
        SetKeyShm(&gShmInfo, SLOT_WIFI, onAtOpen ? 1 : 0);
        auto page = std::make_unique<WifiMenu>();
        if (!onAtOpen) {
            SetKeyShm(&gShmInfo, SLOT_WIFI, 1);
            page->onUnhandledEvent(CODE_WIFI_SLOT_ON);
        }
        ASSERT_TRUE(wifi_test::waitFor([hung] { return wifi_test::processRuns(hung); }));
        auto start = std::chrono::steady_clock::now();
        page.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        EXPECT_EQ(WifiMenu::monitorThreadsAlive(), 1);
        signalProcessesNamed(hung, SIGKILL);
        EXPECT_TRUE(wifi_test::waitFor([] { return WifiMenu::monitorThreadsAlive() == 0; }));
    }
    sandbox::removeFile("/fakes/handlers/wpa_cli");
    setWifiScanRequested(false);
}

TEST_F(WifiPage, WhileTheHotspotIsOnNothingCanBeChosen)
{
    // Both slots are set before the page is built because its rows are checked straight after
    // construction, with no event in between. The hotspot wins although Wi-Fi is on too: neither
    // row takes the focus and no scan is requested.
    SetKeyShm(&gShmInfo, SLOT_HOSTAP, 1);
    SetKeyShm(&gShmInfo, SLOT_WIFI, 1);
    WifiMenu page;
    ASSERT_EQ(page.getListNum(), 2);
    EXPECT_FALSE(page.rowAt(0)->focusable());
    EXPECT_FALSE(page.rowAt(1)->focusable());
    EXPECT_FALSE(wifiScanRequested());
    // The cursor is forced onto each row, as neither can be focused, to show that choosing does
    // nothing even then: no popup and no window.
    for (int row : {0, 1}) {
        page.mCurrPos = row;
        EXPECT_EQ(page.select(), -1);
    }
    EXPECT_TRUE(gPopupList.empty());
    EXPECT_TRUE(mStack.empty());
    // Scans and switch news leave the notice alone.
    replaceScanList({network("Cafe", -50, false)});
    page.onUnhandledEvent(CODE_WIFI_SCAN_DONE);
    page.onUnhandledEvent(CODE_WIFI_SLOT_ON);
    EXPECT_EQ(page.getListNum(), 2);
}

TEST_F(WifiPage, ScanningIsShownWhileWifiIsOnWithoutNetworks)
{
    // The part of the screen where the text is expected, from x 400 to 880 and y 320 to 400. Lit
    // pixels there stand for the text being drawn.
    const SDL_Rect middle = {400, 320, 480, 80};
    auto page = pageWithScan({});
    ASSERT_EQ(page->getListNum(), 1);
    shelltest::clearScreen();
    page->draw();
    EXPECT_FALSE(shelltest::litBox(shelltest::readScreen(), middle).empty());
    shelltest::saveScreen("/tmp/wifi-scanning.png");

    // No event follows the change of the slot, so the second draw shows that the page looks at the
    // slot while drawing.
    SetKeyShm(&gShmInfo, SLOT_WIFI, 0);
    shelltest::clearScreen();
    page->draw();
    EXPECT_TRUE(shelltest::litBox(shelltest::readScreen(), middle).empty());
}

// Runs without the fixture, so it empties the published status and the known devices itself.
TEST(NetworkSources, TheBarsAndThreadsReadTheMonitorAndTheLink)
{
    installNetworkSources();
    WPA_MSG status;
    status.stage = WIFI_STAGE_COMPLETED;
    status.ssid = "Home";
    status.rssi = -75;
    publishWifiStatus(status);
    WifiStatusView view;
    ASSERT_TRUE(readWifiStatus(&view));
    EXPECT_EQ(view.stage, 4);
    EXPECT_EQ(view.ssid, "Home");
    EXPECT_EQ(view.rssi, -75);
    publishWifiStatus(WPA_MSG());

    btClearKnownDevices();
    BtResult devices;
    ASSERT_TRUE(parseBtResult("{\"func\":\"getdevs\",\"connected\":1,\"devices\":[{\"addr\":\"P1\",\"icon\":"
                              "\"input-gaming\"},{\"addr\":\"H1\",\"icon\":\"audio-headset\"}]}",
                              &devices));
    handleBtResult(devices);
    // A null kind counts every connected device, here the gamepad and the headset. "input" is
    // matched against the icon name "input-gaming" and counts one.
    EXPECT_EQ(btConnectedCount(nullptr), 2);
    EXPECT_EQ(btConnectedCount("input"), 1);
    std::string address;
    EXPECT_EQ(btSpecificDevice("audio", &address), 1);
    EXPECT_EQ(address, "H1");
    // A mixer that would not open on the headset marks it disconnected.
    btMarkDeviceDisconnected("H1");
    // Marking H1 disconnected takes it out of the count for its kind, while P1 stays connected.
    EXPECT_EQ(btConnectedCount("audio"), 0);
    EXPECT_EQ(btConnectedCount("input"), 1);
    btClearKnownDevices();
    unlink("/tmp/btdev_addr");
}
