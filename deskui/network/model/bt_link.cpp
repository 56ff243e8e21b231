#include "deskui/network/model/bt_link.h"

#include "common/child_process.h"
#include "common/file_helpers.h"
#include "common/logger.h"
#include "common/process_lookup.h"
#include "common/settings_store.h"
#include "deskui/network/model/bt_result_stream.h"
#include "deskui/network/model/radio_switch.h"
#include "deskui/network/model/wifi_events.h"
#include "deskui/network/model/wifi_timing.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

// Never destroyed: the reader is detached and may outlive main's return.
struct BtState {
    std::mutex lock; // sLock
    // One condition serves the stop, the reader's end and the answers, so each wait tests its own
    // predicate after waking.
    std::condition_variable cond; // sCond
    std::vector<device_info_t> current; // sCurrentDevList
    std::vector<device_info_t> found;   // sNewDevList
    std::vector<std::string> removed;   // sRemovedDevList
    // The wish that the reader runs; readerAlive tells whether it still does, which can lag behind
    // after a stop.
    bool run = false;                   // sBThreadRun
    bool readerAlive = false;
    // Answers seen, so a waiting request wakes for its own answer only.
    unsigned getdevsAnswers = 0;
    // Counted by address, so an answer for one device does not end the wait for another.
    std::map<std::string, unsigned> connectAnswers;
    std::map<std::string, unsigned> removeAnswers;
};

BtState &bt()
{
    static BtState *s = new BtState;
    return *s;
}

// -1 while the request FIFO is closed. Atomic, because requests come from the reader as well as
// from callers.
std::atomic<int> sBTCmdFifo{-1};
// Lets the idle reader ask known devices for their state. Connect and remove requests clear it
// while they wait.
std::atomic<bool> sCheckCurrentDevices{false};
std::atomic<bool> sBluetoothEnable{false};

uint64_t monotonicMs()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

void post(int code)
{
    postWifiEvent("bt_thread", __LINE__, code);
}

// The caller must hold the lock for as long as it uses the pointer, which a change to the list can
// make invalid.
device_info_t *knownWith(std::vector<device_info_t> &list, const std::string &address)
{
    for (device_info_t &device : list)
        if (device.address == address)
            return &device;
    return nullptr;
}

bool fileExists(const char *path)
{
    return access(path, F_OK) == 0;
}

// At most 63 bytes, returned without trimming, as the file is compared with a bare address. A
// missing file gives an empty string.
std::string audioAddressFile()
{
    FILE *fp = fopen(kBtAudioAddressFile, "re");
    if (!fp)
        return std::string();
    char text[64] = {};
    size_t n = fread(text, 1, sizeof text - 1, fp);
    fclose(fp);
    return std::string(text, n);
}

// Sleeps ms in steps, so a stop is noticed within a tenth of a second;
// false once the reader is told to stop.
bool nap(int ms)
{
    BtState &s = bt();
    std::unique_lock<std::mutex> hold(s.lock);
    s.cond.wait_for(hold, std::chrono::milliseconds(ms), [&s] { return !s.run; });
    return s.run;
}

bool running()
{
    std::lock_guard<std::mutex> hold(bt().lock);
    return bt().run;
}

// The daemon makes both FIFOs; until the result FIFO is there the reader
// looks for it again every second.
int openResultFifo()
{
    // Opening for both reading and writing keeps a writer on the FIFO, so the reader sees no end
    // of file when the daemon closes its side.
    int fd = open(kBtResultFifo, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        oprintf("open %s fail\n", kBtResultFifo);
    return fd;
}

void markAllDisconnectedForSuspend()
{
    bool anyConnected = false;
    {
        std::lock_guard<std::mutex> hold(bt().lock);
        for (device_info_t &device : bt().current) {
            anyConnected = anyConnected || device.connected;
            device.connected = false;
        }
        unlink(kBtAudioAddressFile);
    }
    // The loop calls this about once a second during a suspend. Only the first pass finds
    // connected devices, so the event is not repeated each time.
    if (anyConnected)
        post(BT_EVENT_DEVICE_CHANGED);
}

void askEveryKnownDevice()
{
    std::vector<std::string> addresses;
    {
        // Addresses are copied first, so the lock is not held during the requests and the pauses
        // between them.
        std::lock_guard<std::mutex> hold(bt().lock);
        for (const device_info_t &device : bt().current)
            addresses.push_back(device.address);
    }
    for (const std::string &address : addresses) {
        btRequest("info " + address);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void pollIdleDevices()
{
    std::vector<std::string> due;
    uint64_t now = monotonicMs();
    {
        std::lock_guard<std::mutex> hold(bt().lock);
        for (device_info_t &device : bt().current) {
            if (now - device.lastInfoMs > static_cast<uint64_t>(kBtInfoPeriodMs)) {
                // Stamped when asking, not when the answer comes. Otherwise a silent device would
                // be asked again on each idle turn, about ten times a second.
                device.lastInfoMs = now;
                due.push_back(device.address);
            }
        }
    }
    for (const std::string &address : due)
        btRequest("info " + address);
}

// The loop tests the stop, the manager's ready file, a suspend and the FIFO in that order before
// it waits for data. Each state that isn't ready naps and starts over, so a stop during a nap is
// seen at once.
void bt_thread()
{
    pthread_setname_np(pthread_self(), "bt_thread");
    oprintf("bt_thread start\n");
    int fd = openResultFifo();
    BtResultStream stream;
    bool suspended = false;
    while (true) {
        if (!running())
            break;
        if (!fileExists(kBtReadyFile)) {
            nap(1000);
            continue;
        }
        if (fileExists("/tmp/system_suspend")) {
            markAllDisconnectedForSuspend();
            suspended = true;
            // An answer cut off by the suspend must not be joined to text that arrives after it.
            stream.clear();
            nap(1000);
            continue;
        }
        // First turn after a suspend: the connection states were cleared, so each known device is
        // asked again before the scan restarts.
        if (suspended) {
            askEveryKnownDevice();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // Keeps periodic info requests off from here until some caller sets the flag again.
            sCheckCurrentDevices = false;
            btRequest("scan on");
            suspended = false;
            continue;
        }
        if (fd < 0) {
            nap(1000);
            fd = openResultFifo();
            continue;
        }
        struct pollfd p = {fd, POLLIN, 0};
        // The 100 ms limit bounds how late a stop is noticed and sets the pace for polling idle
        // devices.
        int ready = poll(&p, 1, 100);
        // Tested again because the stop may have come during the poll.
        if (!running())
            break;
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            oprintf("bt_thread poll: %s\n", strerror(errno));
            if (fd >= 0)
                close(fd);
            // A failed poll gets a fresh descriptor; if that can't be opened, the check above
            // keeps trying.
            fd = openResultFifo();
            nap(100);
            continue;
        }
        if (ready == 0) {
            if (sCheckCurrentDevices)
                pollIdleDevices();
            continue;
        }
        char buffer[1024];
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            if (got < 0 && errno != EAGAIN && errno != EINTR)
                oprintf("bt_thread read: %s\n", strerror(errno));
            continue;
        }
        // A read may end in the middle of an answer, so the stream is kept from one turn to the
        // next.
        for (const std::string &text : stream.feed(buffer, static_cast<size_t>(got))) {
            BtResult result;
            if (!parseBtResult(text, &result)) {
                oprintf("bt_thread got invalid json: %s\n", text.c_str());
                continue;
            }
            handleBtResult(result);
        }
    }
    if (fd >= 0)
        close(fd);
    oprintf("bt_thread end\n");
    // Cleared after the descriptor is closed, as btShutdown waits for this flag.
    std::lock_guard<std::mutex> hold(bt().lock);
    bt().readerAlive = false;
    bt().cond.notify_all();
}

// A scan hit can concern a known device, one already found or a new one. For a known device only
// non-empty fields are taken over and its connection state stays. A found device is overwritten
// whole, and found devices are always listed as not connected.
void handleScan(const BtResult &result)
{
    if (result.hasError) {
        oprintf("scan error: %s\n", result.error.c_str());
        post(BT_EVENT_SCAN_ERROR);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(bt().lock);
        const device_info_t &seen = result.device;
        if (device_info_t *known = knownWith(bt().current, seen.address)) {
            if (!seen.icon.empty())
                known->icon = seen.icon;
            if (!seen.name.empty())
                known->name = seen.name;
            if (!seen.rssi.empty())
                known->rssi = seen.rssi;
            if (!seen.theclass.empty())
                known->theclass = seen.theclass;
        } else if (device_info_t *found = knownWith(bt().found, seen.address)) {
            *found = seen;
            found->connected = false;
        } else {
            device_info_t added = seen;
            added.connected = false;
            bt().found.push_back(added);
        }
    }
    post(BT_EVENT_SCAN_RESULT);
}

void handleInfo(const BtResult &result)
{
    bool changed = false;
    bool disconnected = false;
    {
        std::lock_guard<std::mutex> hold(bt().lock);
        device_info_t *known = knownWith(bt().current, result.device.address);
        // An answer for a device that has left the list is dropped, with no event.
        if (!known)
            return;
        if (!result.device.icon.empty() && result.device.icon != known->icon) {
            known->icon = result.device.icon;
            changed = true;
        }
        if (!result.device.name.empty() && result.device.name != known->name) {
            known->name = result.device.name;
            changed = true;
        }
        // An answer without a connection state must not be read as a disconnect.
        if (result.hasConnected && result.device.connected != known->connected) {
            known->connected = result.device.connected;
            changed = true;
        }
        disconnected = !known->connected;
    }
    if (!changed)
        return;
    post(BT_EVENT_DEVICE_CHANGED);
    // Only the file naming this very device is removed, so another audio device's entry survives.
    if (disconnected && audioAddressFile() == result.device.address)
        unlink(kBtAudioAddressFile);
}

void handleConnect(const BtResult &result)
{
    const device_info_t &device = result.device;
    {
        std::lock_guard<std::mutex> hold(bt().lock);
        std::vector<device_info_t> &current = bt().current;
        // A connected device is taken out and put back at the front. getSpecifcBTDev returns the
        // first match, so the latest connection wins over older ones of the same kind.
        if (device.connected) {
            auto old = std::find_if(current.begin(), current.end(),
                                    [&device](const device_info_t &d) { return d.address == device.address; });
            if (old != current.end()) {
                oprintf("connect ok, remove old device (%s, %s, %s, %d)", old->name.c_str(), old->address.c_str(),
                        old->icon.c_str(), old->connected);
                current.erase(old);
            }
            device_info_t added;
            added.address = device.address;
            added.icon = device.icon;
            added.name = device.name;
            added.connected = true;
            oprintf("connect ok, add new device (%s, %s, %s, %d)", added.name.c_str(), added.address.c_str(),
                    added.icon.c_str(), added.connected);
            current.insert(current.begin(), added);
            std::vector<device_info_t> &found = bt().found;
            // A device that is now known must not show up among the new ones too.
            found.erase(std::remove_if(found.begin(), found.end(),
                                       [&device](const device_info_t &d) { return d.address == device.address; }),
                        found.end());
        } else {
            oprintf("connect failed (%s)\n", device.address.c_str());
            if (device_info_t *known = knownWith(current, device.address))
                known->connected = false;
        }
        // Removed after success and failure alike. getSpecifcBTDev writes the file only when it is
        // missing, so its next audio lookup records the device connected now.
        unlink(kBtAudioAddressFile);
        // A failed connection counts as an answer too, so the waiting caller wakes at once instead
        // of running into its timeout.
        ++bt().connectAnswers[device.address];
        bt().cond.notify_all();
    }
    if (device.connected) {
        // Run after the lock is released, so callers woken above and users of the lists are not
        // held up by the command.
        runWaited({"amixer", "-D", "bluealsa"}, 5000);
        post(BT_EVENT_CONNECTED);
    } else {
        post(BT_EVENT_CONNECT_FAILED);
    }
}

void handleRemove(const BtResult &result)
{
    oprintf("notify remove\n");
    {
        std::lock_guard<std::mutex> hold(bt().lock);
        if (result.hasAddress) {
            bt().removed.push_back(result.device.address);
            ++bt().removeAnswers[result.device.address];
        } else {
            // The daemon names the address only when it has one as text: a
            // bare answer answers every remove waiting, each of which has
            // its entry from the start of its wait.
            for (auto &answered : bt().removeAnswers)
                ++answered.second;
        }
        bt().cond.notify_all();
    }
    post(BT_EVENT_REMOVED);
}

void handleGetdevs(const BtResult &result)
{
    std::lock_guard<std::mutex> hold(bt().lock);
    // Devices are appended with no check for duplicates, which is why switchedOn empties the list
    // before it asks. An answer without devices still counts and ends the wait.
    if (result.hasDevices)
        for (const device_info_t &device : result.devices)
            bt().current.push_back(device);
    ++bt().getdevsAnswers;
    bt().cond.notify_all();
}

// Waits under the lock until answered() or the time is up.
template <typename Answered> bool waitForAnswer(int timeoutMs, Answered answered)
{
    BtState &s = bt();
    std::unique_lock<std::mutex> hold(s.lock);
    // The predicate is tested under the lock before sleeping, so an answer that arrived between
    // the request and this wait is not missed.
    return s.cond.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return answered(s); });
}

int addressRequest(const char *verb, const std::string &address, int timeoutMs,
                   std::map<std::string, unsigned> BtState::*answers)
{
    if (address.empty())
        return -1;
    sCheckCurrentDevices = false;
    unsigned before;
    {
        std::lock_guard<std::mutex> hold(bt().lock);
        before = (bt().*answers)[address];
    }
    // A request that could not be sent has no answer to wait for.
    if (btRequest(std::string(verb) + " " + address) != 0) {
        sCheckCurrentDevices = true;
        return -1;
    }
    bool answered =
        waitForAnswer(wifiPauseMs(timeoutMs), [&](BtState &s) { return (s.*answers)[address] != before; });
    if (!answered) {
        if (strcmp(verb, "connect") == 0)
            oprintf("connect bluetooth device timeout %d\n", timeoutMs);
        else
            oprintf("remove bluetooth device timeout %d\n", timeoutMs);
        btRequest("stop");
    }
    sCheckCurrentDevices = true;
    return answered ? 0 : -1;
}

int switchedOn()
{
    // Emptied first because the answer appends to the list. A failed fetch is not passed on: the
    // event is posted and 0 returned either way.
    btClearKnownDevices();
    getBluetoothDevices();
    post(BT_EVENT_TURNED_ON);
    return 0;
}

int switchedOff()
{
    // Without an address this marks all known devices.
    btMarkDisconnected();
    unlink(kBtAudioAddressFile);
    post(BT_EVENT_TURNED_OFF);
    return 0;
}
} // namespace

void btStartup(bool bluetoothEnable)
{
    sBluetoothEnable = bluetoothEnable;
    int fd = open(kBtRequestFifo, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        oprintf("open %s fail\n", kBtRequestFifo);
    } else {
        sBTCmdFifo = fd;
        std::lock_guard<std::mutex> hold(bt().lock);
        // Set before the thread starts, as the reader ends at once when it finds this false. A
        // reader that outlived an earlier shutdown simply carries on, and readerAlive prevents a
        // second one.
        bt().run = true;
        if (!bt().readerAlive) {
            bt().readerAlive = true;
            std::thread(bt_thread).detach();
        }
    }
    // Both the caller's setting and the stored slot must be on; otherwise a turn-off request is
    // left for the radio switch.
    if (bluetoothEnable && GetKeyShm(&gShmInfo, SLOT_BLUETOOTH) == 1) {
        oprintf("bluetooth flag on\n");
        getBluetoothDevices();
    } else {
        oprintf("bluetooth flag off\n");
        leaveRadioSwitchRequest(kBtTurnOffRequest);
    }
    sCheckCurrentDevices = true;
}

void btShutdown()
{
    oprintf("uninitBTThread\n");
    {
        std::lock_guard<std::mutex> hold(bt().lock);
        bt().run = false;
        bt().cond.notify_all();
    }
    // The exchange hands the descriptor to one caller only, so it is closed once even if two
    // shutdowns overlap.
    int fd = sBTCmdFifo.exchange(-1);
    if (fd >= 0)
        close(fd);
    sCheckCurrentDevices = false;
    std::unique_lock<std::mutex> hold(bt().lock);
    // Waits at most half a second. A reader still busy then goes on safely with the state, which
    // is not destroyed.
    bt().cond.wait_for(hold, std::chrono::milliseconds(500), [] { return !bt().readerAlive; });
}

bool btReaderRunning()
{
    std::lock_guard<std::mutex> hold(bt().lock);
    // Reports the thread itself, so it can still be true shortly after a stop was asked for.
    return bt().readerAlive;
}

bool btEnabled()
{
    return sBluetoothEnable;
}

// Returns 0 once the whole request is in the FIFO, which says nothing about an answer. It takes no
// lock, so it may be called from any thread.
int btRequest(const std::string &text)
{
    int fd = sBTCmdFifo;
    // Requests left while the daemon is away would reach it stale when it
    // comes back.
    if (fd >= 0 && check_process_exist("orvani_btmanager", 0, 0) < 0) {
        oprintf("bluetooth request \"%s\" not sent: no manager\n", text.c_str());
        return -1;
    }
    // Cut to 255 bytes plus the closing zero: "getdevs" becomes 8 bytes. At no more than 256, the
    // write is below the size that a pipe keeps whole, so requests from several threads do not
    // mix.
    std::string request = text.substr(0, 255);
    request.push_back('\0');
    ssize_t wrote = fd >= 0 ? write(fd, request.data(), request.size()) : -1;
    if (wrote != static_cast<ssize_t>(request.size())) {
        oprintf("bluetooth request \"%s\" not sent: %s\n", text.c_str(), fd < 0 ? "no FIFO" : strerror(errno));
        return -1;
    }
    return 0;
}

void setBtCheckCurrentDevices(bool on)
{
    sCheckCurrentDevices = on;
}

bool btCheckCurrentDevices()
{
    return sCheckCurrentDevices;
}

std::vector<device_info_t> btKnownDevices()
{
    std::lock_guard<std::mutex> hold(bt().lock);
    // A copy, so callers can go through it without the lock while the reader changes the list.
    return bt().current;
}

std::vector<device_info_t> btNewDevices()
{
    std::lock_guard<std::mutex> hold(bt().lock);
    return bt().found;
}

std::vector<std::string> btTakeRemovedAddresses()
{
    std::lock_guard<std::mutex> hold(bt().lock);
    std::vector<std::string> removed;
    // The swap empties the queue, so each removal is handed out once.
    removed.swap(bt().removed);
    return removed;
}

void btClearNewDevices()
{
    std::lock_guard<std::mutex> hold(bt().lock);
    bt().found.clear();
}

void btClearKnownDevices()
{
    std::lock_guard<std::mutex> hold(bt().lock);
    bt().current.clear();
}

void btForgetKnownDevice(const std::string &address)
{
    std::lock_guard<std::mutex> hold(bt().lock);
    std::vector<device_info_t> &current = bt().current;
    current.erase(std::remove_if(current.begin(), current.end(),
                                 [&address](const device_info_t &d) { return d.address == address; }),
                  current.end());
}

void btMarkDisconnected(const std::string &address)
{
    std::lock_guard<std::mutex> hold(bt().lock);
    for (device_info_t &device : bt().current)
        if (address.empty() || device.address == address)
            device.connected = false;
}

// Returns 1 and the address of the first connected device whose icon name contains the word, else
// 0. "audio" thus finds "audio-headset".
int getSpecifcBTDev(const char *word, std::string *address)
{
    std::string found;
    {
        std::lock_guard<std::mutex> hold(bt().lock);
        for (const device_info_t &device : bt().current) {
            if (device.connected && device.icon.find(word) != std::string::npos) {
                found = device.address;
                break;
            }
        }
    }
    if (found.empty())
        return 0;
    if (address)
        *address = found;
    // Only a lookup for exactly "audio" records the address, and only while no file exists, so an
    // entry already there is kept.
    if (strcmp(word, "audio") == 0 && !fileExists(kBtAudioAddressFile))
        writeFileAtomic(kBtAudioAddressFile, found.data(), found.size(), false);
    return 1;
}

int btConnectedDeviceCount(const char *kind)
{
    std::lock_guard<std::mutex> hold(bt().lock);
    return static_cast<int>(std::count_if(bt().current.begin(), bt().current.end(), [kind](const device_info_t &d) {
        // A null kind counts connected devices of all kinds.
        return d.connected && (!kind || d.icon.find(kind) != std::string::npos);
    }));
}

int getBluetoothDevices(int timeoutMs)
{
    unsigned before;
    {
        std::lock_guard<std::mutex> hold(bt().lock);
        // Noted before the request goes out, for the same reason as in addressRequest.
        before = bt().getdevsAnswers;
    }
    if (btRequest("getdevs") != 0)
        return -1;
    if (!waitForAnswer(wifiPauseMs(timeoutMs), [before](BtState &s) { return s.getdevsAnswers != before; })) {
        oprintf("read bluetooth devices timeout: %d\n", timeoutMs);
        return -1;
    }
    oprintf("readed %d bluetooth devices\n", static_cast<int>(btKnownDevices().size()));
    return 0;
}

int btPair(const std::string &address, int timeoutMs)
{
    return addressRequest("connect", address, timeoutMs, &BtState::connectAnswers);
}

int btRemove(const std::string &address, int timeoutMs)
{
    return addressRequest("remove", address, timeoutMs, &BtState::removeAnswers);
}

// Asks for the radio to be switched on and then refreshes the list; bluetoothTurnedOn does only
// the second part.
int turnOnBluetooth()
{
    oprintf("turnOnBluetooth\n");
    if (requestRadioSwitch(kBtTurnOnRequest) != 0)
        return -1;
    return switchedOn();
}

int bluetoothTurnedOn()
{
    return switchedOn();
}

int turnOffBluetooth()
{
    // Goes out while the manager can still be there to read it, with half a second to act before
    // the radio is switched off. A failure here doesn't stop the switch-off.
    btRequest("switchoff");
    wifiPause(500);
    if (requestRadioSwitch(kBtTurnOffRequest) != 0)
        return -1;
    return switchedOff();
}

int bluetoothTurnedOff()
{
    return switchedOff();
}

// The reader calls this for each parsed answer. The handlers take the lock themselves, so it must
// not be held on entry.
void handleBtResult(const BtResult &result)
{
    switch (result.kind) {
    case BT_RESULT_SCAN:
        handleScan(result);
        break;
    // Unlike an info answer, this one overwrites icon and state without comparing them and posts
    // no event.
    case BT_RESULT_CHECK: {
        std::lock_guard<std::mutex> hold(bt().lock);
        if (device_info_t *known = knownWith(bt().current, result.device.address)) {
            known->icon = result.device.icon;
            known->connected = result.device.connected;
        }
        break;
    }
    case BT_RESULT_INFO:
        handleInfo(result);
        break;
    case BT_RESULT_CONNECT:
        handleConnect(result);
        break;
    case BT_RESULT_REMOVE:
        handleRemove(result);
        break;
    case BT_RESULT_GETDEVS:
        handleGetdevs(result);
        break;
    case BT_RESULT_PING:
    case BT_RESULT_OTHER:
        break;
    }
}
