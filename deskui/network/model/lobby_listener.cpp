#include "deskui/network/model/lobby_listener.h"

#include "common/logger.h"
#include "common/process_lookup.h"
#include "deskui/network/model/wifi_lists.h"
#include "deskui/network/model/wifi_records.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {
constexpr int kWaitMs = 100;

int openSocket(int port)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        oprintf("socket creation failed\n");
        return -1;
    }
    int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        oprintf("set socket to broadcast mode fail\n");
    // A second lobby (the lobby window above the Netplay tab) hears the
    // same broadcasts instead of failing to bind.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        oprintf("bind failed\n");
        close(fd);
        return -1;
    }
    return fd;
}
} // namespace

bool lobbyNetworkUp()
{
    if (wifiStatus().stage == WIFI_STAGE_COMPLETED)
        return true;
    // Looking through /proc ten times a second for the hotspot would cost
    // more than the listening itself.
    using Clock = std::chrono::steady_clock;
    static std::atomic<long long> lastLookMs{-1000000};
    static std::atomic<bool> hotspot{false};
    const long long now =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    if (now - lastLookMs.load() >= 1000) {
        hotspot = check_process_exist("hostapd", 0, 0) > 0;
        lastLookMs = now;
    }
    return hotspot.load();
}

LobbyListener::LobbyListener(NetworkCheck networkUp, EventSink sink, int port)
    : mNetworkUp(networkUp), mSink(sink), mPort(port)
{
}

LobbyListener::~LobbyListener()
{
    join();
}

void LobbyListener::start()
{
    if (mRun.load())
        return;
    if (mThread.joinable())
        mThread.join();
    mRun = true;
    mThread = std::thread([this] { loop(); });
}

void LobbyListener::stop()
{
    mRun = false;
}

void LobbyListener::join()
{
    stop();
    if (mThread.joinable())
        mThread.join();
}

std::vector<LobbyAnnouncement> LobbyListener::take()
{
    std::lock_guard<std::mutex> lock(mQueueLock);
    std::vector<LobbyAnnouncement> taken(std::make_move_iterator(mQueue.begin()),
                                         std::make_move_iterator(mQueue.end()));
    mQueue.clear();
    mEventPending = false;
    return taken;
}

void LobbyListener::enqueue(LobbyAnnouncement announcement)
{
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(mQueueLock);
        if (mQueue.size() >= kLobbyQueueMax) {
            mQueue.pop_front();
            ++mDropped;
        }
        mQueue.push_back(std::move(announcement));
        // One event until the queue is taken: a burst of datagrams costs the
        // screen one update, not one per datagram.
        post = !mEventPending;
        mEventPending = true;
    }
    if (post && mSink)
        mSink(kLobbyChangedEvent);
}

void LobbyListener::loop()
{
    pthread_setname_np(pthread_self(), "hallmsgworker");
    oprintf("hall message worker begin %d\n", mPort);
    int fd = openSocket(mPort);
    if (fd < 0) {
        mRun = false;
        return;
    }
    char buffer[kLobbyDatagramMax + 1];
    while (true) {
        if (mNetworkUp && !mNetworkUp()) {
            mRun = false;
            oprintf("wifi is not connected (stat=%d), quit message thread\n", wifiStatus().stage);
            break;
        }
        pollfd wait{fd, POLLIN, 0};
        int ready = poll(&wait, 1, kWaitMs);
        if (!mRun.load())
            break;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            oprintf("poll %d, returned %d\n", fd, ready);
            break;
        }
        if (ready == 0)
            continue;
        // A longer datagram is cut to its first bytes: the host's file is
        // never longer than that.
        ssize_t n = recv(fd, buffer, kLobbyDatagramMax, MSG_DONTWAIT);
        if (n < 0)
            continue;
        buffer[n] = '\0';
        LobbyAnnouncement announcement;
        LobbyParseResult result = parseLobbyAnnouncement(buffer, static_cast<size_t>(n), &announcement);
        if (result != LOBBY_OK) {
            // A flood of junk must not fill the log on the card.
            if (mDropped.fetch_add(1) % 100 == 0)
                oprintf("lobby: datagram of %zd bytes dropped: %s (%d dropped)\n", n, lobbyParseResultName(result),
                        mDropped.load());
            ++mReceived;
            continue;
        }
        oprintf("new message %s %s\n", announcement.label.c_str(), announcement.hostIp.c_str());
        enqueue(std::move(announcement));
        // Counted once handled: whoever sees the count sees the datagram
        // queued too.
        ++mReceived;
    }
    close(fd);
    oprintf("hall message worker end\n");
}
