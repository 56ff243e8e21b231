#pragma once
// The lobby's ear on the local network: a thread ("hallmsgworker") that
// receives the hosts' announcements on UDP port 13588 while the handheld is
// on a network (joined to Wi-Fi or running the hotspot), keeps the valid
// ones in a short queue and tells the user-interface thread that there is
// something to take. Datagrams are outside input: each is parsed and checked
// here (lobby_announcement.h) before anything else sees it.
#include "deskui/network/model/lobby_announcement.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// The code posted when announcements wait (the menu's "lobby changed").
constexpr int kLobbyChangedEvent = 29;
// Announcements kept until the user-interface thread takes them; a flood
// beyond that drops the oldest, the hosts repeat theirs anyway.
constexpr size_t kLobbyQueueMax = 32;

class LobbyListener {
public:
    // True while the handheld is on a network the lobby can hear.
    using NetworkCheck = bool (*)();
    // Posts the code to the user-interface thread.
    using EventSink = int (*)(int code);

    LobbyListener(NetworkCheck networkUp, EventSink sink, int port = kLobbyPort);
    ~LobbyListener();
    LobbyListener(const LobbyListener &) = delete;
    LobbyListener &operator=(const LobbyListener &) = delete;

    // Starts the thread unless it runs (an ended one is joined first).
    void start();
    // Asks the thread to end; it does within one wait (100 ms).
    void stop();
    // stop() and wait for the thread.
    void join();
    bool running() const { return mRun.load(); }

    // The queued announcements in arrival order; the queue is empty after,
    // and the next announcement posts the event again.
    std::vector<LobbyAnnouncement> take();

    // Counts for the tests and the log.
    int received() const { return mReceived.load(); }
    int dropped() const { return mDropped.load(); }

private:
    void loop();
    void enqueue(LobbyAnnouncement announcement);

    NetworkCheck mNetworkUp;
    EventSink mSink;
    int mPort;
    std::atomic<bool> mRun{false};
    std::thread mThread;
    std::mutex mQueueLock;
    std::deque<LobbyAnnouncement> mQueue;
    bool mEventPending = false; // under mQueueLock
    std::atomic<int> mReceived{0};
    std::atomic<int> mDropped{0};
};

// The lobby hears the network while Wi-Fi has joined a network or the
// hotspot runs (its hostapd looked up at most once a second).
bool lobbyNetworkUp();
