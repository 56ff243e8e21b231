// The station and access-point control against the sandbox's stand-in Wi-Fi
// world: the tools' argument sequences, what the world ends up with, the
// events, the monitor thread and the time limits.
#include "wifi_test_support.h"

#include "common/child_process.h"
#include "common/process_lookup.h"
#include "common/settings_store.h"
#include "deskui/network/model/process_signals.h"
#include "deskui/network/model/radio_switch.h"
#include "deskui/network/model/wifi_events.h"
#include "deskui/network/model/wifi_lists.h"
#include "deskui/network/model/wifi_modes.h"
#include "deskui/network/model/wifi_monitor.h"
#include "deskui/network/model/wifi_operations.h"
#include "deskui/network/model/wifi_timing.h"
#include "deskui/network/model/wpa_cli.h"
#include "sandbox_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace wifi_test;
using Commands = std::vector<std::vector<std::string>>;

namespace {
// Compared word for word with the recorded call, so a change to how the supplicant is started must
// be made here too. The interface is joined to its option as the single argument "-iwlan0".
const std::vector<std::string> kSupplicantStart = {"wpa_supplicant", "-B", "-D", "nl80211", "-iwlan0", "-c",
                                                   "/etc/wifi/wpa_supplicant.conf", "-O", "/etc/wifi/sockets"};

// Uses the steady clock, so a change of the system time during a test cannot bend the measured
// span. Parts of a millisecond are dropped.
long long elapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// Filters its own copy and keeps the order of the rest. Tests use it for programs started in the
// background, whose place among the recorded calls is not fixed.
Commands withoutProgram(Commands calls, const std::string &program)
{
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [&program](const std::vector<std::string> &c) { return c[0] == program; }),
                calls.end());
    return calls;
}

// Sets just what a join needs; the other fields keep their defaults.
WIFI_ITEM network(const std::string &ssid, bool encrypted)
{
    WIFI_ITEM item;
    item.ssid = ssid;
    item.encrypted = encrypted;
    return item;
}

class WifiControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitKeyShm(&gShmInfo);
        SetKeyShm(&gShmInfo, SLOT_WIFI, 1);
        SetKeyShm(&gShmInfo, SLOT_HOSTAP, 0);
        endDaemons();
        sandbox::removeFile("/fakes/wifi/configs.jsonl");
        world("", true);
        // Shortens the module's waits to a twentieth. TearDown sets it back to 1 for tests outside
        // this fixture.
        gWifiTimeDivisor = 20;
        installEventRecorder();
        setWifiScanRequested(false);
        requestWifiDhcpRestart(false);
        replaceSavedNetworks({});
        replaceScanList({});
        publishWifiStatus(WPA_MSG());
        // Comes last, so that no call made while setting up is counted by a test.
        sandbox::clearFakeCalls();
    }

    void TearDown() override
    {
        stopWifiMonitor();
        EXPECT_TRUE(waitFor([] { return !wifiMonitorRunning(); }, 10000));
        sandbox::removeFile("/fakes/handlers/wpa_cli");
        setWifiScanRequested(false);
        endDaemons();
        gWifiTimeDivisor = 1;
        gWifiEventSink = nullptr;
        UninitKeyShm(&gShmInfo);
    }

    // The supplicant runs and the saved list is the world's.
    void supplicantWithSavedList()
    {
        // wifiConnect, wifiForget and wifiReconnect find a network's number in the saved list, so
        // the list is read once first. The calls this takes are cleared, and a test sees its own
        // commands from the first one on.
        startSupplicant();
        rx_wifi_do_list_network();
        sandbox::clearFakeCalls();
    }
};
} // namespace

TEST_F(WifiControl, JoiningANewProtectedNetwork)
{
    world("w.add_network('Home', psk='secret123', signal=-60)");
    supplicantWithSavedList();
    // Set so that the check below can see a successful join turn it off.
    SetKeyShm(&gShmInfo, SLOT_HOSTAP, 1);

    EXPECT_EQ(wifiConnect(network("Home", true), "secret123", true), WIFI_EVENT_CONNECTED);

    Commands commands = wpaCommands();
    // The SSID goes as hex, 48 6f 6d 65 for "Home", and the passphrase in quotes. The first save
    // follows the chosen network; the second follows the enabling of the other saved networks, of
    // which there are none here.
    Commands expected = {{"add_network"},    {"set_network", "0", "ssid", "486f6d65"},
                         {"set_network", "0", "psk", "\"secret123\""},
                         {"select_network", "0"}, {"enable_network", "0"}, {"save_config"},
                         {"save_config"},    {"list_network"}};
    // Checked with ASSERT because the iterators below would run past the end of a shorter list.
    ASSERT_GE(commands.size(), expected.size());
    EXPECT_EQ(Commands(commands.begin(), commands.begin() + expected.size()), expected);
    // Then status polls until connected: associating once, then completed.
    EXPECT_EQ(Commands(commands.begin() + expected.size(), commands.end()),
              (Commands{{"status"}, {"signal_poll"}, {"status"}, {"signal_poll"}}));
    EXPECT_EQ(events(), std::vector<int>{WIFI_EVENT_CONNECTED});
    EXPECT_EQ(GetKeyShm(&gShmInfo, SLOT_HOSTAP), 0);
    // Still pending because no monitor runs in this test to carry it out.
    EXPECT_TRUE(wifiDhcpRestartPending());
    ASSERT_EQ(savedNetworks().size(), 1u);
    EXPECT_EQ(savedNetworks()[0].ssid, "Home");
    EXPECT_EQ(rx_get_wpa_msg().stage, 4);
}

// An open network gets key_mgmt NONE where a protected one gets its psk; the SSID is set the same
// way, 43 61 66 65 for "Cafe".
TEST_F(WifiControl, JoiningAnOpenNetworkSetsNoKey)
{
    world("w.add_network('Cafe')");
    supplicantWithSavedList();

    EXPECT_EQ(wifiConnect(network("Cafe", false), "", false), WIFI_EVENT_CONNECTED);

    Commands commands = wpaCommands();
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[1], (std::vector<std::string>{"set_network", "0", "ssid", "43616665"}));
    EXPECT_EQ(commands[2], (std::vector<std::string>{"set_network", "0", "key_mgmt", "NONE"}));
    for (const auto &command : commands)
        EXPECT_NE(command[1 % command.size()], "psk");
}

TEST_F(WifiControl, ASavedNetworkIsJoinedByItsOwnNumberAndTheOthersByTheirs)
{
    // Numbers are sparse once networks have been forgotten.
    world("w.add_network('Office', psk='officepass')\n"
          "w.save_network('Attic', number=0)\n"
          "w.save_network('Office', psk='oldpass12', number=3)\n"
          "w.save_network('Garden', number=7)");
    supplicantWithSavedList();

    EXPECT_EQ(wifiConnect(network("Office", true), "officepass", true), WIFI_EVENT_CONNECTED);

    Commands commands = wpaCommands();
    // No add_network: the entry saved as number 3 is used again and its old passphrase
    // overwritten. Selecting a network disables the others in the supplicant, so 0 and 7 are
    // enabled again and the configuration saved a second time. Without that, they would no longer
    // be joined by themselves.
    Commands expected = {{"set_network", "3", "ssid", "4f6666696365"},
                         {"set_network", "3", "psk", "\"officepass\""},
                         {"select_network", "3"},
                         {"enable_network", "3"},
                         {"save_config"},
                         {"enable_network", "0"},
                         {"enable_network", "7"},
                         {"save_config"},
                         {"list_network"}};
    ASSERT_GE(commands.size(), expected.size());
    EXPECT_EQ(Commands(commands.begin(), commands.begin() + expected.size()), expected);
    // Reads the list kept in memory, which the closing list_network has just refreshed.
    for (const auto &s : savedNetworks())
        EXPECT_NE(s.savedState, WIFI_SAVED_DISABLED) << s.ssid;
}

TEST_F(WifiControl, AWrongPassphraseFails)
{
    world("w.add_network('Home', psk='secret123')");
    supplicantWithSavedList();
    // Set so that the end of the test can show a failed join leaving the hotspot choice as it was.
    SetKeyShm(&gShmInfo, SLOT_HOSTAP, 1);

    EXPECT_EQ(wifiConnect(network("Home", true), "wrongpass", true), WIFI_EVENT_CONNECT_FAILED);

    EXPECT_EQ(events(), std::vector<int>{WIFI_EVENT_CONNECT_FAILED});
    // The handshake state ends the polling at once.
    Commands commands = wpaCommands();
    // One poll, against eleven for a network out of range: a wrong key is told from a network that
    // merely does not answer.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), std::vector<std::string>{"status"}), 1);
    EXPECT_EQ(GetKeyShm(&gShmInfo, SLOT_HOSTAP), 1);
    EXPECT_FALSE(wifiDhcpRestartPending());
}

TEST_F(WifiControl, ANetworkGoneFromRangeFailsAfterElevenPolls)
{
    world("w.add_network('Home', psk='secret123')");
    supplicantWithSavedList();
    // Taken away after the supplicant has started, so the commands are still accepted and only the
    // polling can find the failure.
    world("w.remove_network('Home')");

    EXPECT_EQ(wifiConnect(network("Home", true), "secret123", true), WIFI_EVENT_CONNECT_FAILED);

    Commands commands = wpaCommands();
    // The exact number of polls before giving up; a change to the limit in wifiConnect has to be
    // made here as well.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), std::vector<std::string>{"status"}), 11);
    EXPECT_EQ(events(), std::vector<int>{WIFI_EVENT_CONNECT_FAILED});
}

TEST_F(WifiControl, APassphraseTheSupplicantCannotTakeRunsNothing)
{
    world("w.add_network('Home', psk='secret123')");
    supplicantWithSavedList();
    // One text for each rule: five characters where eight are the least, bytes outside ASCII, a
    // line break, and 64 characters that end in "g". The last is too long for a passphrase and is
    // no raw key either, since a key has only hex digits.
    for (const std::string passphrase : {"short", "caf\xc3\xa9 latte", "line\nbreak here",
                                         "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdeg"}) {
        // Cleared for each text, so that every refusal is seen to report exactly one event.
        clearEvents();
        EXPECT_EQ(wifiConnect(network("Home", true), passphrase, true), WIFI_EVENT_CONNECT_FAILED);
        EXPECT_EQ(events(), std::vector<int>{WIFI_EVENT_CONNECT_FAILED});
    }
    // The refusal comes before the first command, so no half-configured network is left in the
    // supplicant.
    EXPECT_TRUE(wpaCommands().empty());
}

TEST_F(WifiControl, ARawKeyGoesBareAndConnects)
{
    world("w.add_network('Home', psk='secret123')");
    supplicantWithSavedList();
    // The key the supplicant derives from the passphrase for this SSID.
    std::string derived;
    // WPA derives the key with PBKDF2 from the passphrase, salted with the SSID, in 4096 rounds.
    // Its 32 bytes print as 64 hex digits, and the empty end keeps a line break from making it 65.
    ASSERT_EQ(runCaptured({"python3", "-c",
                           "import hashlib;print(hashlib.pbkdf2_hmac('sha1',b'secret123',b'Home',4096,32).hex(),end='')"},
                          10000, 100, &derived),
              0);
    ASSERT_EQ(derived.size(), 64u);

    EXPECT_EQ(wifiConnect(network("Home", true), derived, true), WIFI_EVENT_CONNECTED);
    Commands commands = wpaCommands();
    ASSERT_GE(commands.size(), 3u);
    // Without quotes, since quotes would make the supplicant take the digits as a passphrase.
    EXPECT_EQ(commands[2], (std::vector<std::string>{"set_network", "0", "psk", derived}));
}

TEST_F(WifiControl, AnSsidWithQuotesAndALineBreakArrivesAsItsBytes)
{
    const std::string ssid = "Tom's \"Net\"\nnetwork=";
    // The doubled backslashes are for Python, which turns them into the quote and the line break.
    // The result is the same bytes as ssid above.
    world("w.add_network(b'Tom\\'s \"Net\"\\nnetwork=')");
    supplicantWithSavedList();

    EXPECT_EQ(wifiConnect(network(ssid, false), "", false), WIFI_EVENT_CONNECTED);

    Commands commands = wpaCommands();
    ASSERT_GE(commands.size(), 2u);
    // In hex, neither the quotes nor the line break can end the value early or start a "network="
    // line in the configuration.
    EXPECT_EQ(commands[1][3], ssidOperand(ssid));
    // The way back is checked as well: the status and the saved list must both give the original
    // bytes again.
    EXPECT_EQ(rx_get_wpa_msg().ssid, ssid);
    ASSERT_EQ(savedNetworks().size(), 1u);
    EXPECT_EQ(savedNetworks()[0].ssid, ssid);
}

TEST_F(WifiControl, ForgettingRemovesTheNetworkByItsNumber)
{
    world("w.save_network('Home', psk='secret123', number=4)\nw.save_network('Other', number=5)");
    supplicantWithSavedList();

    wifiForget("Home");
    EXPECT_EQ(wpaCommands(), (Commands{{"remove_network", "4"}, {"save_config"}, {"list_network"}}));
    EXPECT_EQ(events(), std::vector<int>{WIFI_EVENT_FORGOTTEN});
    ASSERT_EQ(savedNetworks().size(), 1u);
    EXPECT_EQ(savedNetworks()[0].ssid, "Other");

    // A network that is not saved: only the list is read again.
    sandbox::clearFakeCalls();
    clearEvents();
    // The event is sent even when nothing was removed, so whoever waits for the answer gets one.
    wifiForget("Home");
    EXPECT_EQ(wpaCommands(), (Commands{{"list_network"}}));
    EXPECT_EQ(events(), std::vector<int>{WIFI_EVENT_FORGOTTEN});
}

TEST_F(WifiControl, ReconnectingSelectsTheSavedNumber)
{
    world("w.add_network('Other')\nw.save_network('Home', number=2)\nw.save_network('Other', number=5)");
    supplicantWithSavedList();

    wifiReconnect("Other");
    // A name that is not in the saved list has no number to select, so it adds no command to the
    // two expected below.
    wifiReconnect("Unknown");
    EXPECT_EQ(wpaCommands(), (Commands{{"select_network", "5"}, {"save_config"}}));
    EXPECT_TRUE(events().empty());
}

TEST_F(WifiControl, LeavingTheAccessPointStartsTheStation)
{
    sandbox::writeFile(kHostapdConf, "interface=wlan0\nssid=ORVANI-AP\n");
    // With -B the program goes to the background by itself and the call returns. The DHCP server
    // runs with -f, stays in the foreground and has to be started in the background here.
    ASSERT_EQ(runWaited({"hostapd", kHostapdConf, "-B"}, 10000), 0);
    startInBackground({"udhcpd", kUdhcpdConf, "-f"});
    ASSERT_TRUE(waitFor([] { return processRuns("hostapd") && processRuns("udhcpd"); }));
    // Gives the process number, which the switch takes as its argument; a negative answer means
    // that no such process runs.
    int hostapd = check_process_exist("hostapd", 0, 0);
    sandbox::clearFakeCalls();

    switch2WpaMode(hostapd);

    Commands calls = callsOf({"ifconfig", "wpa_supplicant", "udhcpc", "hostapd", "udhcpd"});
    // The DHCP client is started in the background, so it may be recorded
    // after the address listing that follows it.
    Commands expected = {{"ifconfig", "wlan0", "down"}, {"ifconfig", "wlan0", "up"}, kSupplicantStart, {"ifconfig"}};
    EXPECT_EQ(withoutProgram(calls, "udhcpc"), expected);
    EXPECT_TRUE(waitFor([] { return callsOf({"udhcpc"}) == Commands{{"udhcpc", "-i", "wlan0"}}; }));
    // The old daemons may need a moment to end, so the process list is polled and not read once.
    EXPECT_TRUE(waitFor([] { return !processRuns("hostapd") && !processRuns("udhcpd"); }));
    EXPECT_TRUE(waitFor([] { return processRuns("wpa_supplicant") && processRuns("udhcpc"); }));
    EXPECT_EQ(sandbox::readFile("/tmp/wifimac"), "02:4F:52:56:00:01\n");
}

TEST_F(WifiControl, EnteringTheAccessPointEndsTheStation)
{
    sandbox::writeFile(kHostapdConf, "interface=wlan0\nssid=ORVANI-AP\nwpa_passphrase=12345678\n");
    sandbox::writeFile(kUdhcpdConf, "start 192.168.0.20\nend 192.168.0.254\ninterface wlan0\n");
    startSupplicant();
    ASSERT_EQ(runWaited({"udhcpc", "-i", "wlan0"}, 10000), 0);
    ASSERT_TRUE(waitFor([] { return processRuns("udhcpc"); }));
    sandbox::clearFakeCalls();

    swicth2ApMode();

    Commands expected = {{"ifconfig", "wlan0", "down"}, {"ifconfig", "wlan0", "192.168.0.18", "up"},
                         {"hostapd", "/etc/wifi/hostapd.conf", "-B"}, {"ifconfig"}};
    // The DHCP server starts in the background, and its place in the record may vary, so it is
    // left out here and checked by itself below.
    EXPECT_EQ(withoutProgram(callsOf({"ifconfig", "wpa_supplicant", "udhcpc", "hostapd", "udhcpd"}), "udhcpd"),
              expected);
    EXPECT_TRUE(waitFor([] {
        return callsOf({"udhcpd"}) == Commands{{"udhcpd", "/etc/wifi/udhcpd.conf", "-f"}};
    }));
    EXPECT_TRUE(waitFor([] { return !processRuns("wpa_supplicant") && !processRuns("udhcpc"); }));
    EXPECT_TRUE(waitFor([] { return processRuns("hostapd") && processRuns("udhcpd"); }));
    // One start, with the configuration exactly as it was written above.
    ASSERT_EQ(seenConfigs("hostapd").size(), 1u);
    EXPECT_EQ(seenConfigs("hostapd")[0].content, "interface=wlan0\nssid=ORVANI-AP\nwpa_passphrase=12345678\n");
}

// The hotspot page's switch and the monitor's correction of a station left
// running can ask for the access point at once.
TEST_F(WifiControl, TwoSwitchesAtOnceLeaveOneAccessPointThatLeavingEnds)
{
    sandbox::writeFile(kHostapdConf, "interface=wlan0\nssid=ORVANI-AP\n");
    startSupplicant();
    std::thread monitorSide([] { swicth2ApMode(); });
    swicth2ApMode();
    monitorSide.join();
    ASSERT_TRUE(waitFor([] { return processRuns("hostapd") && processRuns("udhcpd"); }));
    // Signal 0 only counts them.
    EXPECT_EQ(signalProcessesNamed("hostapd", 0), 1);

    switch2WpaMode(check_process_exist("hostapd", 0, 0));
    EXPECT_TRUE(waitFor([] { return !processRuns("hostapd"); }));
}

TEST_F(WifiControl, TheMonitorPollsScansAndRestartsTheDhcpClient)
{
    world("w.set(connect_delay=0)\n"
          "w.add_network('Home', psk='secret123', signal=-61)\n"
          "w.add_network('Other', signal=-80)\n"
          "w.save_network('Home', psk='secret123')\n"
          "w.connect_now('Home')");
    startSupplicant();
    ASSERT_EQ(runWaited({"udhcpc", "-i", "wlan0"}, 10000), 0);
    ASSERT_TRUE(waitFor([] { return processRuns("udhcpc"); }));
    // Remembered so that the restart at the end can be told from the old client simply going on.
    int firstClient = check_process_exist("udhcpc", 0, 0);

    startWifiMonitor(nullptr);
    // The monitor works on its own thread, so its results are waited for; the lines after this
    // read the status it has published.
    ASSERT_TRUE(waitFor([] { return wifiStatus().stage == WIFI_STAGE_COMPLETED; }));
    EXPECT_EQ(wifiStatus().ssid, "Home");
    EXPECT_EQ(wifiStatus().rssi, -61);
    EXPECT_EQ(wifiStatus().ip, "192.168.50.23");

    setWifiScanRequested(true);
    // Waits for the event and not for the list, so the list is copied only after the scan has been
    // reported as done.
    ASSERT_TRUE(waitFor([] {
        std::vector<int> seen = events();
        return std::find(seen.begin(), seen.end(), WIFI_EVENT_SCAN_DONE) != seen.end();
    }));
    std::vector<WIFI_ITEM> scan = copyScanList();
    ASSERT_EQ(scan.size(), 2u);
    EXPECT_EQ(scan[0].ssid, "Home");
    // The mark comes from matching the scan with the current connection; "Other" is in range but
    // not marked.
    EXPECT_EQ(scan[0].connected, 1);
    EXPECT_EQ(scan[1].connected, 0);
    setWifiScanRequested(false);

    sandbox::clearFakeCalls();
    requestWifiDhcpRestart();
    // The request is taken back once the monitor has acted on it, so the call can be looked for
    // right after.
    ASSERT_TRUE(waitFor([] { return !wifiDhcpRestartPending(); }, 10000));
    EXPECT_EQ(callsOf({"udhcpc"}), (Commands{{"udhcpc", "-i", "wlan0"}}));
    // Another process number shows that the old client was replaced. For a moment there may be
    // none, hence the test for a negative answer.
    EXPECT_TRUE(waitFor([firstClient] {
        int now = check_process_exist("udhcpc", 0, 0);
        return now >= 0 && now != firstClient;
    }));
}

// A supplicant just started may not answer yet: wpa_cli fails as it does
// then. Such a scan is no result (no event, the last list kept), and the
// monitor scans again until one comes.
TEST_F(WifiControl, AScanTheSupplicantDoesNotAnswerIsNoResult)
{
    world("w.add_network('Cafe', signal=-50)\nw.add_network('Home', psk='secret123')");
    startSupplicant();
    replaceScanList({network("Before", false)});
    sandbox::writeFile("/fakes/handlers/wpa_cli",
                       "#!/bin/sh\necho 'Failed to connect to non-global ctrl_ifname: wlan0  error: No such file "
                       "or directory'\nexit 255\n");
    chmod("/fakes/handlers/wpa_cli", 0755);
    const auto scanDone = [] {
        std::vector<int> seen = events();
        return std::count(seen.begin(), seen.end(), WIFI_EVENT_SCAN_DONE);
    };
    const auto scansTried = [] {
        int tried = 0;
        for (const std::vector<std::string> &command : wpaCommands())
            tried += command[0] == "scan";
        return tried;
    };
    EXPECT_FALSE(rx_wifi_do_scan());
    EXPECT_EQ(scanDone(), 0);
    ASSERT_EQ(copyScanList().size(), 1u);
    EXPECT_EQ(copyScanList()[0].ssid, "Before");

    setWifiScanRequested(true);
    startWifiMonitor(nullptr);
    ASSERT_TRUE(waitFor([&] { return scansTried() >= 3; }));
    EXPECT_EQ(scanDone(), 0);
    EXPECT_TRUE(wifiScanRequested());
    sandbox::removeFile("/fakes/handlers/wpa_cli");
    ASSERT_TRUE(waitFor([&] { return scanDone() == 1; }));
    std::vector<WIFI_ITEM> scan = copyScanList();
    ASSERT_EQ(scan.size(), 2u);
    EXPECT_EQ(scan[0].ssid, "Cafe");
}

TEST_F(WifiControl, WithoutASupplicantTheStatusIsEmptyAndNothingIsAsked)
{
    world("w.set(connect_delay=0)\nw.add_network('Home')\nw.save_network('Home')\nw.connect_now('Home')");
    startSupplicant();
    startWifiMonitor(nullptr);
    // Connected first, so that the empty status below is a change the monitor made and not the
    // state it started in.
    ASSERT_TRUE(waitFor([] { return wifiStatus().stage == WIFI_STAGE_COMPLETED; }));

    endDaemons();
    ASSERT_TRUE(waitFor([] { return wifiStatus().stage == 0 && wifiStatus().ssid.empty(); }));
    sandbox::clearFakeCalls();
    // The monitor goes on running meanwhile. With no supplicant there, it must not call wpa_cli
    // even once.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(wpaCommands().empty());
}

TEST_F(WifiControl, StoppingTheMonitorIsQuickEvenInItsPause)
{
    // The pauses at full length, or a stop that waits one out would not be noticed.
    gWifiTimeDivisor = 1;
    startWifiMonitor(nullptr);
    ASSERT_TRUE(wifiMonitorRunning());
    // Gives the thread time to finish its first round and enter the pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto start = std::chrono::steady_clock::now();
    stopWifiMonitor();
    EXPECT_LT(elapsedMs(start), 450);
    // No waiting here: the monitor has to be gone by the time the call returns.
    EXPECT_FALSE(wifiMonitorRunning());
}

// The callback is called directly, with no monitor running, so each step depends only on the
// status given, the slots and the daemons that run. The steps build on each other, and their order
// matters.
TEST_F(WifiControl, TheStatusCallbackFollowsTheSlots)
{
    sandbox::writeFile(kHostapdConf, "ssid=ORVANI-AP\n");
    WPA_MSG connected;
    connected.stage = WIFI_STAGE_COMPLETED;
    connected.ssid = "Home";

    // Connected with Wi-Fi on and no DHCP client: one is started.
    startSupplicant();
    // Cleared after the supplicant's start, which would otherwise be counted among the callback's
    // calls.
    sandbox::clearFakeCalls();
    s_main_wifi_status_cb(connected);
    EXPECT_TRUE(waitFor([] { return processRuns("udhcpc"); }));
    EXPECT_EQ(callsOf({"udhcpc"}), (Commands{{"udhcpc", "-i", "wlan0"}}));
    // Once it runs, none more.
    s_main_wifi_status_cb(connected);
    EXPECT_EQ(callsOf({"udhcpc"}).size(), 1u);

    // Wi-Fi switched off: the supplicant ends and nothing starts.
    SetKeyShm(&gShmInfo, SLOT_WIFI, 0);
    sandbox::clearFakeCalls();
    s_main_wifi_status_cb(connected);
    EXPECT_TRUE(waitFor([] { return !processRuns("wpa_supplicant"); }));
    EXPECT_TRUE(sandbox::fakeCalls().empty());

    // The hotspot chosen while the station runs: the access point starts;
    // without a station, nothing happens.
    SetKeyShm(&gShmInfo, SLOT_WIFI, 1);
    SetKeyShm(&gShmInfo, SLOT_HOSTAP, 1);
    s_main_wifi_status_cb(connected);
    // The supplicant ended in the step before, so no station runs and the hotspot slot alone
    // starts nothing.
    EXPECT_TRUE(callsOf({"hostapd"}).empty());
    startSupplicant();
    sandbox::clearFakeCalls();
    s_main_wifi_status_cb(connected);
    EXPECT_EQ(callsOf({"hostapd"}), (Commands{{"hostapd", "/etc/wifi/hostapd.conf", "-B"}}));
    EXPECT_TRUE(waitFor([] { return !processRuns("wpa_supplicant") && processRuns("hostapd"); }));
}

TEST_F(WifiControl, StartUpChoosesTheModeFromTheSlots)
{
    sandbox::writeFile(kHostapdConf, "ssid=ORVANI-AP\n");
    // With both slots set, Wi-Fi wins. A supplicant that already runs is left alone, and with both
    // slots off no daemon starts.
    const struct {
        int wifi, hotspot;
        bool supplicantRuns;
        const char *started; // the daemon the choice starts, or null
    } cases[] = {
        {1, 0, false, "wpa_supplicant"}, {1, 1, false, "wpa_supplicant"}, {0, 1, false, "hostapd"},
        {1, 0, true, nullptr},           {0, 0, false, nullptr},
    };
    for (const auto &c : cases) {
        endDaemons();
        if (c.supplicantRuns)
            startSupplicant();
        SetKeyShm(&gShmInfo, SLOT_WIFI, c.wifi);
        SetKeyShm(&gShmInfo, SLOT_HOSTAP, c.hotspot);
        // Cleared after the optional start above, so that only daemons started by wifiStartup are
        // counted.
        sandbox::clearFakeCalls();
        wifiStartup();
        // The monitor runs in every case, even with both slots off, so it can follow a later
        // change of the slots.
        EXPECT_TRUE(wifiMonitorRunning());
        stopWifiMonitor();
        Commands daemons = callsOf({"wpa_supplicant", "hostapd"});
        if (c.started) {
            ASSERT_FALSE(daemons.empty()) << c.wifi << c.hotspot;
            EXPECT_EQ(daemons[0][0], c.started) << c.wifi << c.hotspot;
        } else {
            EXPECT_TRUE(daemons.empty()) << c.wifi << c.hotspot;
        }
        // The next round starts a monitor of its own, so this one must have ended first.
        ASSERT_TRUE(waitFor([] { return !wifiMonitorRunning(); }, 10000));
    }
}

TEST(RadioSwitch, TheRequestWaitsForTheServiceOrGivesUp)
{
    // Plays the service: a request is a file, and removing the file is the answer. The delay of
    // 150 ms makes the caller really wait.
    std::thread service([] {
        waitFor([] { return access(kWifiTurnOnRequest, F_OK) == 0; });
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        unlink(kWifiTurnOnRequest);
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(requestWifiRadio(true, 5000), 0);
    // Far below the limit of 5000 ms, so the call returned because of the answer.
    EXPECT_LT(elapsedMs(start), 2000);
    // Needed before the thread object goes, since destroying a thread that was not joined ends the
    // program.
    service.join();

    // Nobody takes it: given up at the limit, and taken back.
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(requestWifiRadio(false, 300), -1);
    EXPECT_GE(elapsedMs(start), 300);
    EXPECT_LT(elapsedMs(start), 2000);
    // The request file is removed on giving up, so a service that comes later does not switch the
    // radio off for a caller long gone.
    EXPECT_NE(access(kWifiTurnOffRequest, F_OK), 0);
}

TEST_F(WifiControl, ConcurrentRunsNeverReadEachOthersOutput)
{
    world("w.add_network('Home')\nw.add_network('Other')");
    startSupplicant();
    // Counted by three threads at once, hence atomic.
    std::atomic<int> mixed{0};
    auto run = [&mixed](const char *command, const char *first) {
        for (int i = 0; i < 8; ++i) {
            std::string output;
            wpaCli({command}, &output);
            // Each command's output has an opening of its own, so text from another run shows at
            // once. Empty or shortened output does not match either and is counted too.
            if (output.compare(0, strlen(first), first) != 0)
                ++mixed;
        }
    };
    std::thread scans(run, "scan_result", "bssid / frequency");
    std::thread lists(run, "list_network", "network id / ssid");
    // The third run uses the test's own thread, which makes 24 calls in all, eight for each
    // command.
    run("status", "wpa_state=");
    scans.join();
    lists.join();
    // Read after both joins, when no thread can still add to it.
    EXPECT_EQ(mixed, 0);
}
