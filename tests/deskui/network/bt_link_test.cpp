// The Bluetooth manager link: the result stream, what results do to the
// device lists, and the requests against the sandbox's stand-in daemon
// (pairing that succeeds, fails and never answers, removal, delivery in
// pieces and in batches, suspend and resume).
#include "wifi_test_support.h"

#include "common/child_process.h"
#include "common/settings_store.h"
#include "deskui/network/model/bt_link.h"
#include "deskui/network/model/bt_result_stream.h"
#include "deskui/network/model/process_signals.h"
#include "deskui/network/model/wifi_events.h"
#include "deskui/network/model/wifi_timing.h"
#include "sandbox_support.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace wifi_test;

namespace {
BtResult result(const std::string &json)
{
    BtResult parsed;
    EXPECT_TRUE(parseBtResult(json, &parsed)) << json;
    return parsed;
}

std::vector<std::string> addresses(const std::vector<device_info_t> &devices)
{
    // The list's order is kept, so comparing against this checks position as well as membership.
    std::vector<std::string> out;
    for (const device_info_t &d : devices)
        out.push_back(d.address);
    return out;
}

std::string sandboxTools()
{
    const char *source = getenv("ORVANI_SOURCE_DIR");
    // Without the variable, the tools are found only when the tests run from the top of the source
    // tree.
    return std::string(source ? source : ".") + "/tools/sandbox";
}

// Python with `w` bound to the stand-in daemon's world.
void btWorld(const std::string &code, bool fresh = false)
{
    // The snippet lands at the top level of the script, so its statements must start in the first
    // column; it may hold several lines.
    std::string script = "import sys\nsys.path.insert(0, '" + sandboxTools() + "')\nimport bt_world\nw = bt_world.World(" +
                         (fresh ? "True" : "False") + ")\n" + code + "\n";
    // A failed ASSERT leaves this helper, not the test that called it.
    ASSERT_EQ(runWaited({"python3", "-c", script}, 20000), 0) << code;
}

std::vector<std::string> daemonRequests()
{
    std::vector<std::string> out;
    // A daemon that has logged nothing yet may have no file; that reads as no requests.
    if (!sandbox::fileExists("/fakes/bt/requests.jsonl"))
        return out;
    std::istringstream lines(sandbox::readFile("/fakes/bt/requests.jsonl"));
    std::string line;
    const std::string key = "{\"request\": \"";
    // The 13 characters of the key and the closing quote and brace are cut off: {"request":
    // "stop"} has 19 characters, and 19 - 13 - 2 leaves the 4 of "stop". Lines that start
    // differently are passed over, and escapes are not undone.
    while (std::getline(lines, line))
        if (line.compare(0, key.size(), key) == 0)
            out.push_back(line.substr(key.size(), line.size() - key.size() - 2));
    return out;
}

bool sawEvent(int code)
{
    // Held in a local so that both iterators below belong to the same vector.
    std::vector<int> seen = events();
    return std::find(seen.begin(), seen.end(), code) != seen.end();
}

class BtLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitKeyShm(&gShmInfo);
        // The slot is 1 while Bluetooth is on; the switch-off test sets it to 0 in the service's
        // place.
        SetKeyShm(&gShmInfo, SLOT_BLUETOOTH, 1);
        signalProcessesNamed("orvani_btmanager", SIGKILL);
        // The kill takes effect on its own time. The old daemon has to be gone before its files
        // are removed, or it could still write to them.
        waitFor([] { return !processRuns("orvani_btmanager"); });
        reapBackgroundChildren();
        // startDaemon takes the presence of the request and result files as a sign of readiness,
        // so a pair left by an earlier test would mislead it. An old request log would likewise
        // spoil the counts.
        for (const char *path : {"/tmp/bluetooth_request", "/tmp/bluetooth_result", "/tmp/btdev_addr",
                                 "/tmp/system_suspend", "/fakes/bt/requests.jsonl"})
            unlink(path);
        btClearKnownDevices();
        btClearNewDevices();
        // Called for its side effect: taking the addresses empties the list.
        btTakeRemovedAddresses();
        sandbox::clearFakeCalls();
        gWifiTimeDivisor = 20;
        installEventRecorder();
    }
    void TearDown() override
    {
        // The reader is stopped first and waited for, so that it no longer runs when the event
        // sink is cleared and the shared memory goes away below.
        btShutdown();
        waitFor([] { return !btReaderRunning(); }, 5000);
        signalProcessesNamed("orvani_btmanager", SIGKILL);
        reapBackgroundChildren();
        gWifiTimeDivisor = 1;
        gWifiEventSink = nullptr;
        UninitKeyShm(&gShmInfo);
    }

    // The stand-in daemon with this world, ready, and the link started.
    void startDaemon(const std::string &world)
    {
        // Written before the daemon is launched, so the devices are there from its first answer.
        btWorld(world, true);
        startInBackground({sandboxTools() + "/bt-manager", "--ready"});
        // If this fails, btStartup is skipped but the calling test goes on, and its own checks
        // then fail.
        ASSERT_TRUE(waitFor([] {
            return access("/tmp/bluetooth_request", F_OK) == 0 && access("/tmp/bluetooth_result", F_OK) == 0 &&
                   processRuns("orvani_btmanager");
        }));
        // Tests read the known devices right after this without waiting, so the list has to be
        // filled by the time btStartup returns.
        btStartup(true);
    }
};
} // namespace

TEST(BtResultStream, ObjectsArriveWholeInPiecesAndTogether)
{
    BtResultStream stream;
    // Two in one read, with a NUL and blanks between them.
    std::string two = std::string("{\"func\":\"ping\"}\0 \n{\"func\":\"scan\",\"addr\":\"A\"}", 44);
    EXPECT_EQ(stream.feed(two.data(), two.size()),
              (std::vector<std::string>{"{\"func\":\"ping\"}", "{\"func\":\"scan\",\"addr\":\"A\"}"}));
    // One split over three reads, with braces and an escaped quote in a name.
    const std::string whole = "{\"func\":\"scan\",\"name\":\"a } \\\" {\",\"addr\":\"B\"}";
    EXPECT_TRUE(stream.feed(whole.data(), 10).empty());
    EXPECT_TRUE(stream.feed(whole.data() + 10, 20).empty());
    EXPECT_EQ(stream.feed(whole.data() + 30, whole.size() - 30), std::vector<std::string>{whole});
    EXPECT_EQ(stream.pending(), 0u);
    // The end of one and the start of the next in one read.
    const std::string next = "{\"func\":\"info\"}{\"func\":\"rem";
    EXPECT_EQ(stream.feed(next.data(), next.size()), std::vector<std::string>{"{\"func\":\"info\"}"});
    EXPECT_EQ(stream.feed("ove\"}", 5), std::vector<std::string>{"{\"func\":\"remove\"}"});
    // A byte a time, escapes and braces in strings split between reads.
    const std::string pieces = "{\"func\":\"getdevs\",\"devices\":[{\"name\":\"\\\\\\\"}{\"},{\"addr\":\"C\"}]}";
    std::vector<std::string> got;
    for (char c : pieces)
        for (const std::string &object : stream.feed(&c, 1))
            got.push_back(object);
    EXPECT_EQ(got, std::vector<std::string>{pieces});
    // Stray text is skipped; an object that goes on past the limit is not
    // kept, and the stream takes the next one after its end.
    EXPECT_TRUE(stream.feed("garbage", 7).empty());
    std::string endless = "{\"name\":\"" + std::string(BtResultStream::kMaxObject, 'x');
    EXPECT_TRUE(stream.feed(endless.data(), endless.size()).empty());
    EXPECT_EQ(stream.pending(), 0u);
    EXPECT_EQ(stream.feed("\"}{}", 4), std::vector<std::string>{"{}"});
}

// A result over the limit always arrives in pieces (the reader takes 1,024
// bytes a read): none of its inner objects is a result, a brace in one of
// its strings does not hold the stream open, and the next result is read.
TEST(BtResultStream, AnObjectOverTheLimitIsDroppedToItsEnd)
{
    std::string big = "{\"func\":\"getdevs\",\"devices\":[";
    for (int i = 0; big.size() < BtResultStream::kMaxObject + 2000; ++i) {
        if (i == 200)
            big += "{\"func\":\"connect\",\"addr\":\"EE:00:00:00:00:01\",\"connected\":1},";
        if (i == 210)
            big += "{\"name\":\"a { in a name\"},";
        big += "{\"addr\":\"AA:00:00:00:00:" + std::to_string(i % 100) + "\",\"name\":\"Device " + std::to_string(i) + "\"},";
    }
    big += "{}]}";
    const std::string next = "{\"func\":\"remove\",\"addr\":\"AA:00:00:00:00:01\"}";
    const std::string bytes = big + next;
    for (size_t piece : {size_t(1024), size_t(1000), size_t(7), bytes.size()}) {
        BtResultStream stream;
        std::vector<std::string> got;
        for (size_t at = 0; at < bytes.size(); at += piece)
            for (const std::string &object : stream.feed(bytes.data() + at, std::min(piece, bytes.size() - at)))
                got.push_back(object);
        EXPECT_EQ(got.size(), 1u) << "reads of " << piece;
        EXPECT_EQ(got.empty() ? "" : got.back(), next) << "reads of " << piece;
        EXPECT_EQ(stream.pending(), 0u) << "reads of " << piece;
    }
    // At the limit exactly it is still a result.
    std::string atLimit = "{\"name\":\"" + std::string(BtResultStream::kMaxObject - 11, 'x') + "\"}";
    ASSERT_EQ(atLimit.size(), BtResultStream::kMaxObject);
    BtResultStream stream;
    EXPECT_EQ(stream.feed(atLimit.data(), 1024).size(), 0u);
    EXPECT_EQ(stream.feed(atLimit.data() + 1024, atLimit.size() - 1024), std::vector<std::string>{atLimit});
}

TEST(BtResultStream, ResultsByTheirFuncAndMembers)
{
    const struct {
        const char *json;
        BtResultKind kind;
    } kinds[] = {{"{\"func\":\"scanresult\"}", BT_RESULT_SCAN}, {"{\"func\":\"check\"}", BT_RESULT_CHECK},
                 {"{\"func\":\"info\"}", BT_RESULT_INFO},       {"{\"func\":\"connected\"}", BT_RESULT_CONNECT},
                 {"{\"func\":\"ping\"}", BT_RESULT_PING},       {"{\"func\":\"removed\"}", BT_RESULT_REMOVE},
                 {"{\"func\":\"getdevs\"}", BT_RESULT_GETDEVS}, {"{\"func\":\"sca\"}", BT_RESULT_OTHER},
                 {"{\"func\":3}", BT_RESULT_OTHER},             {"{}", BT_RESULT_OTHER}};
    for (const auto &k : kinds)
        EXPECT_EQ(result(k.json).kind, k.kind) << k.json;
    BtResult parsed;
    EXPECT_FALSE(parseBtResult("[1,2]", &parsed));
    EXPECT_FALSE(parseBtResult("{\"func\":", &parsed));

    BtResult connect = result("{\"func\":\"connect\",\"addr\":\"00:11:22:33:44:55:66:77:88\",\"name\":5,"
                              "\"icon\":\"audio-headset\",\"connected\":1}");
    EXPECT_EQ(connect.device.address, "00:11:22:33:44:55");
    EXPECT_TRUE(connect.device.name.empty());
    EXPECT_TRUE(connect.device.connected);
    // Names over the record's width lose the character the cut falls in.
    std::string name = "a";
    for (int i = 0; i < 21; ++i)
        name += "\xe4\xb8\xad";
    BtResult named = result("{\"func\":\"scan\",\"addr\":\"A\",\"name\":\"" + name + "\"}");
    EXPECT_EQ(named.device.name, name.substr(0, 1 + 20 * 3));
    BtResult devs = result("{\"func\":\"getdevs\",\"connected\":1,\"devices\":[{\"addr\":\"A\",\"name\":\"Pad\"},"
                           "7,{\"addr\":\"B\"}]}");
    ASSERT_EQ(devs.devices.size(), 2u);
    EXPECT_TRUE(devs.devices[0].connected && devs.devices[1].connected);
}

TEST(BtLists, WhatResultsDoToTheDeviceLists)
{
    btClearKnownDevices();
    btClearNewDevices();
    // The steps from here build on one another: the lists carry over from one result to the next,
    // so moving or removing a step changes what the later ones expect.
    handleBtResult(result("{\"func\":\"getdevs\",\"connected\":0,\"devices\":[{\"addr\":\"K1\",\"name\":\"Buds\","
                          "\"icon\":\"audio-headphones\"},{\"addr\":\"K2\",\"name\":\"Pad\",\"icon\":\"input-gaming\"}]}"));
    EXPECT_EQ(addresses(btKnownDevices()), (std::vector<std::string>{"K1", "K2"}));
    // A scan of a known device updates it (an empty name keeps the known one).
    handleBtResult(result("{\"func\":\"scan\",\"addr\":\"K1\",\"name\":\"\",\"rssi\":\"-40\"}"));
    EXPECT_TRUE(btNewDevices().empty());
    EXPECT_EQ(btKnownDevices()[0].name, "Buds");
    EXPECT_EQ(btKnownDevices()[0].rssi, "-40");
    // Two scans of one new device leave one record, the later one.
    handleBtResult(result("{\"func\":\"scan\",\"addr\":\"N1\",\"name\":\"Old\"}"));
    handleBtResult(result("{\"func\":\"scan\",\"addr\":\"N1\",\"name\":\"New\"}"));
    ASSERT_EQ(btNewDevices().size(), 1u);
    EXPECT_EQ(btNewDevices()[0].name, "New");
    // A connected new device goes first among the known ones.
    handleBtResult(result("{\"func\":\"connect\",\"addr\":\"N1\",\"name\":\"New\",\"icon\":\"audio\",\"connected\":1}"));
    EXPECT_EQ(addresses(btKnownDevices()), (std::vector<std::string>{"N1", "K1", "K2"}));
    EXPECT_TRUE(btNewDevices().empty());
    EXPECT_EQ(btConnectedDeviceCount("audio"), 1);
    // A failed connect only clears that device's mark.
    handleBtResult(result("{\"func\":\"connect\",\"addr\":\"N1\",\"connected\":0}"));
    EXPECT_EQ(addresses(btKnownDevices()), (std::vector<std::string>{"N1", "K1", "K2"}));
    // A null kind counts connected devices of whatever icon.
    EXPECT_EQ(btConnectedDeviceCount(nullptr), 0);

    // The audio device's address for the music server.
    unlink(kBtAudioAddressFile);
    handleBtResult(result("{\"func\":\"info\",\"addr\":\"K1\",\"connected\":1}"));
    std::string address;
    EXPECT_EQ(getSpecifcBTDev("input", &address), 0);
    // N1 has an audio icon too but lost its mark above, so K1 is the one found. The info result
    // carried no icon, so K1's kind comes from the record that getdevs stored.
    EXPECT_EQ(getSpecifcBTDev("audio", &address), 1);
    EXPECT_EQ(address, "K1");
    EXPECT_EQ(sandbox::readFile(kBtAudioAddressFile), "K1");
    // It goes when that device disconnects.
    handleBtResult(result("{\"func\":\"info\",\"addr\":\"K1\",\"connected\":0}"));
    EXPECT_FALSE(sandbox::fileExists(kBtAudioAddressFile));

    handleBtResult(result("{\"func\":\"remove\",\"addr\":\"K2\"}"));
    // Taking hands the addresses over once; the second call finds none.
    EXPECT_EQ(btTakeRemovedAddresses(), std::vector<std::string>{"K2"});
    EXPECT_TRUE(btTakeRemovedAddresses().empty());
}

// The daemon adds "addr" to a remove result only when it has one as text:
// a bare result is the answer all the same and ends the wait at once.
TEST_F(BtLink, ARemoveAnsweredWithoutAnAddressEndsTheWait)
{
    startDaemon("w.add_device('AA:00:00:00:00:01', 'Buds', paired=True, remove_answer='bare')");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(btRemove("AA:00:00:00:00:01", kBtPairTimeoutMs * 20), 0);
    // Well inside the 20 s (not shortened here by the divisor of 20).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kBtPairTimeoutMs / 2));
    // The reader posts the event after it has woken the wait.
    EXPECT_TRUE(waitFor([] { return sawEvent(BT_EVENT_REMOVED); }));
    EXPECT_TRUE(btTakeRemovedAddresses().empty());
    std::vector<std::string> sent = daemonRequests();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "stop"), 0);
}

TEST_F(BtLink, KnownDevicesScanPairAndRemoveAgainstTheDaemon)
{
    startDaemon("w.add_device('AA:00:00:00:00:01', 'Buds', paired=True)\n"
                "w.add_device('AA:00:00:00:00:02', 'Pad', icon='input-gaming')\n"
                "w.add_device('AA:00:00:00:00:03', 'Speaker', pair='fail')");
    EXPECT_EQ(addresses(btKnownDevices()), std::vector<std::string>{"AA:00:00:00:00:01"});

    btRequest("scan on");
    ASSERT_TRUE(waitFor([] { return btNewDevices().size() == 2; }));
    EXPECT_TRUE(waitFor([] { return sawEvent(BT_EVENT_SCAN_RESULT); }));

    EXPECT_EQ(btPair("AA:00:00:00:00:02"), 0);
    EXPECT_TRUE(waitFor([] { return sawEvent(BT_EVENT_CONNECTED); }));
    EXPECT_EQ(addresses(btKnownDevices()), (std::vector<std::string>{"AA:00:00:00:00:02", "AA:00:00:00:00:01"}));
    EXPECT_EQ(btConnectedDeviceCount("input"), 1);
    EXPECT_EQ(callsOf({"amixer"}), (std::vector<std::vector<std::string>>{{"amixer", "-D", "bluealsa"}}));

    EXPECT_EQ(btPair("AA:00:00:00:00:03"), 0);
    EXPECT_TRUE(waitFor([] { return sawEvent(BT_EVENT_CONNECT_FAILED); }));
    EXPECT_EQ(btKnownDevices().size(), 2u);

    EXPECT_EQ(btRemove("AA:00:00:00:00:01"), 0);
    EXPECT_TRUE(waitFor([] { return sawEvent(BT_EVENT_REMOVED); }));
    EXPECT_EQ(btTakeRemovedAddresses(), std::vector<std::string>{"AA:00:00:00:00:01"});
    std::vector<std::string> sent = daemonRequests();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "connect AA:00:00:00:00:02"), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "remove AA:00:00:00:00:01"), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "stop"), 0);
}

TEST_F(BtLink, APairNobodyAnswersIsAbandoned)
{
    startDaemon("w.add_device('AA:00:00:00:00:09', 'Mute', pair='silent')");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(btPair("AA:00:00:00:00:09"), -1);
    // 20 s, shortened by the tests' divisor of 20.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    // "stop" after the request it abandons; the idle polling may follow it.
    EXPECT_TRUE(waitFor([] {
        std::vector<std::string> sent = daemonRequests();
        auto pair = std::find(sent.begin(), sent.end(), "connect AA:00:00:00:00:09");
        return pair != sent.end() && std::find(pair, sent.end(), "stop") != sent.end();
    }));
    EXPECT_TRUE(btCheckCurrentDevices());
    // Another device's answer does not end a request's wait.
    btWorld("w.add_device('AA:00:00:00:00:0A', 'Other')");
    std::thread other([] { btPair("AA:00:00:00:00:0A"); });
    EXPECT_EQ(btPair("AA:00:00:00:00:09"), -1);
    other.join();
    EXPECT_EQ(btPair(""), -1);
}

TEST_F(BtLink, ResultsInPiecesAndInBatchesAreAllRead)
{
    for (const char *delivery : {"split", "batch"}) {
        // The second round needs a clean start, in the same order as SetUp: reader, daemon, files,
        // lists. In the first round nothing is running yet.
        btShutdown();
        waitFor([] { return !btReaderRunning(); }, 5000);
        signalProcessesNamed("orvani_btmanager", SIGKILL);
        waitFor([] { return !processRuns("orvani_btmanager"); });
        unlink("/tmp/bluetooth_request");
        unlink("/tmp/bluetooth_result");
        btClearKnownDevices();
        btClearNewDevices();
        startDaemon(std::string("w.set(delivery='") + delivery +
                    "')\n"
                    "for i in range(6): w.add_device('BB:00:00:00:00:%02d' % i, 'Device %d' % i)");
        btRequest("scan on");
        // The addresses end in 00 to 05. Repeated scans of a device are merged, so one lost result
        // leaves the count at 5 and the wait runs out.
        EXPECT_TRUE(waitFor([] { return btNewDevices().size() == 6; })) << delivery;
    }
}

TEST_F(BtLink, SuspendMarksDevicesDisconnectedAndResumeAsksAgain)
{
    startDaemon("w.add_device('AA:00:00:00:00:01', 'Buds', paired=True, connected=True)\n"
                "w.add_device('AA:00:00:00:00:02', 'Pad', icon='input-gaming', paired=True, connected=True)\n"
                "w.set(delivery='whole')");
    ASSERT_EQ(btKnownDevices().size(), 2u);
    // Checked first, since the later fall to 0 proves nothing unless both were connected.
    ASSERT_EQ(btConnectedDeviceCount(nullptr), 2);
    // The file's presence alone signals the suspend; it has no content.
    sandbox::writeFile("/tmp/system_suspend", "");
    EXPECT_TRUE(waitFor([] { return btConnectedDeviceCount(nullptr) == 0; }, 5000));
    EXPECT_TRUE(waitFor([] { return sawEvent(BT_EVENT_DEVICE_CHANGED); }));
    // While suspended the idle polling is silent.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Cleared while still suspended, so that what the log holds afterwards was sent on resuming.
    sandbox::removeFile("/fakes/bt/requests.jsonl");
    unlink("/tmp/system_suspend");
    EXPECT_TRUE(waitFor([] {
        std::vector<std::string> sent = daemonRequests();
        return std::find(sent.begin(), sent.end(), "scan on") != sent.end();
    }, 5000));
    std::vector<std::string> sent = daemonRequests();
    auto scan = std::find(sent.begin(), sent.end(), "scan on");
    // Counting up to "scan on" checks order as well as number: one question per device before
    // scanning resumes.
    for (const char *info : {"info AA:00:00:00:00:01", "info AA:00:00:00:00:02"})
        EXPECT_EQ(std::count(sent.begin(), scan, info), 1) << info;
    EXPECT_FALSE(btCheckCurrentDevices());
    // The answers to "info" mark them connected again.
    EXPECT_TRUE(waitFor([] { return btConnectedDeviceCount(nullptr) == 2; }));
}

TEST_F(BtLink, TheSwitchWaitsForTheServiceWithALimit)
{
    startDaemon("w.add_device('AA:00:00:00:00:01', 'Buds', paired=True, connected=True)");
    // turnOffBluetooth blocks until the service has acted, so the service's part needs a thread of
    // its own.
    std::thread service([] {
        waitFor([] { return access("/tmp/system/bluetooth_turn_off", F_OK) == 0; });
        // The slot is cleared before the file goes, so whoever sees the file vanish already finds
        // Bluetooth off.
        SetKeyShm(&gShmInfo, SLOT_BLUETOOTH, 0);
        unlink("/tmp/system/bluetooth_turn_off");
    });
    EXPECT_EQ(turnOffBluetooth(), 0);
    service.join();
    // No polling here: the devices must be marked disconnected by the time the switch call
    // returns.
    EXPECT_EQ(btConnectedDeviceCount(nullptr), 0);
    EXPECT_TRUE(sawEvent(BT_EVENT_TURNED_OFF));
    std::vector<std::string> sent = daemonRequests();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "switchoff"), sent.end());
}
