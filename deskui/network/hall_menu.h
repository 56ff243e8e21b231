#pragma once
// The netplay lobby: the games that hosts on the local network announced in
// the last 3 seconds, each with its picture, and the join of the chosen one
// as a netplay client of its host. The Netplay tab and the lobby window
// (type 28) show it.
#include "deskui/network/model/lobby_listener.h"
#include "deskui/shell/action.h"
#include "deskui/shell/bg_worker.h"
#include "deskui/shell/lru_cache.h"
#include "deskui/shell/text_menu_drawer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A row not heard of for this long is gone.
constexpr uint64_t kLobbyRowTimeoutMs = 3000;
// The rows' pictures are this size.
constexpr int kLobbyIconSide = 90;

// Joins the announced game: the local copy of the game launched with the
// emulator of that label (looked up when chosen, as the catalogue may have
// been read again since) as a client of the host.
class ClientGameAction : public Action {
public:
    std::string mGameLabel; // the host's emulator label
    std::string mLabel;
    std::string mGamePath;  // on this card
    std::string mIconPath;  // on this card
    std::string mHostIp;
    int mGameType = -1;

    int dowork(void *arg) override;
};

// One announced game of one host.
class HallGameItem : public TextMenuItemProvider {
public:
    std::string mLabel;
    std::string mIconUrl;
    std::string mLocalIcon;
    std::string mLocalGame;
    std::string mHostIp;
    std::string mEmuLabel; // shown: the local emulator's label
    int mGameType = -1;
    OrvaniSurface *mIcon = nullptr; // owned; loaded when the picture was already here
    LRUCache *mIconCache = nullptr; // the page's, for a downloaded picture
    OrvaniSurface *mBuiltinIcon = nullptr; // the page's, when the host's picture is not fetched
    ClientGameAction mAction;
    uint64_t mHeardMs = 0; // monotonic

    ~HallGameItem() override;
    Action *getAction() override { return &mAction; }
    std::string getFileName() override { return mLocalGame; }
    std::string getPinyin() override { return ""; }
    std::string getOriginalPinyin() override { return ""; }
    std::string getLabel() override { return mLabel; }
    std::string getSubLabel() override { return mEmuLabel + " " + mHostIp; }
    OrvaniSurface *getLabelIcon() override;
    bool isFavourite() override { return false; }
    std::string getThemePath() override { return mLocalIcon; }
};

// Pictures decoded on the worker thread, waiting for the user-interface
// thread to make textures of them. Shared with the queued jobs, so a job that
// ends after its page is gone has somewhere to put its result.
struct LobbyIconHandover {
    std::mutex lock;
    std::vector<std::pair<std::string, SDL_Surface *>> ready;
    ~LobbyIconHandover();
};

class HallMenu : public TextMenuDrawer {
public:
    // networkUp and sink default to the menu's own (tests pass theirs).
    HallMenu(LobbyListener::NetworkCheck networkUp = lobbyNetworkUp,
             LobbyListener::EventSink sink = nullptr);
    ~HallMenu() override;

    void *getItemByIndex(int index) override;
    int getListNum() override { return static_cast<int>(mRows.size()); }
    int eventHandling() override;
    // Every frame: waiting announcements taken, pictures handed over, rows
    // not heard of for 3 s removed.
    void refresh() override;
    void clearItemList() override;
    void activate(bool on) override;
    int onUnhandledEvent(int code) override;

    bool listening() const { return mListener.running(); }

private:
    void takeAnnouncements();
    void addOrRefresh(const LobbyAnnouncement &announcement, uint64_t now);
    void adoptIcons();
    void expireRows(uint64_t now);
    OrvaniSurface *builtinIcon();

    LobbyListener::NetworkCheck mNetworkUp;
    bool mActive = false;       // shown: the listener should run
    uint64_t mLastRetryMs = 0;  // the last look for a network to listen on
    std::vector<HallGameItem *> mRows; // owned
    LRUCache mIconCache;
    OrvaniSurface *mBuiltinIcon = nullptr; // owned, loaded when first needed
    BGWorkThread *mWorker;
    std::shared_ptr<LobbyIconHandover> mHandover;
    LobbyListener mListener;
};

// The emulator label a host announces names a local emulator when one of
// the Games tab (then of the Bests tab) has a label beginning with it; for a
// built-in console kind, when the system has that console's core. The found
// emulator's label, or false.
bool findLobbyEmulator(int gameType, const std::string &gameLabel, std::string *emuLabel);
