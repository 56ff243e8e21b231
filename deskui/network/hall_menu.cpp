/*
 * Lists the games that hosts on the network announce and joins the chosen one. The listener
 * collects announcements, and onUnhandledEvent or refresh turns them into rows; refresh also
 * adopts finished icons, drops rows not heard from for too long and retries a listener that is not
 * running. Missing icons are fetched on a worker thread, which shares nothing with the menu but a
 * locked handover, so rows and icon cache need no lock of their own. Each row's action holds
 * copies of what the join needs.
 */
#include "deskui/network/hall_menu.h"

#include "common/logger.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/launchers.h"
#include "deskui/network/model/lobby_icon_fetch.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/image_loader.h"
#include "deskui/shell/monotonic.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {
const char *const kIconFallback = "skin/ic-game-580.png";
constexpr int kRowsPerPage = 5;
constexpr int kIconJobsMax = 10;

// Only a regular file counts. A directory, an empty path or any error from stat gives false.
bool fileExists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Matches by prefix and takes the first hit, so the list order decides: "GB" matches an entry
// "GBA" if that one comes first. The pointer still belongs to the list.
const EmuItem *firstEmuBeginning(const EmuList &list, const std::string &label)
{
    for (const auto &emu : list)
        if (emu->label.compare(0, label.size(), label) == 0)
            return emu.get();
    return nullptr;
}

// The second list is asked only when the first has no match.
const EmuItem *catalogueEmulator(const std::string &gameLabel)
{
    const EmuItem *emu = firstEmuBeginning(gEmuList, gameLabel);
    return emu ? emu : firstEmuBeginning(gBestEmuList, gameLabel);
}

// Fetches one row's picture on the worker thread and hands it over decoded.
class ItemIconWorker : public BGWorker {
public:
    // Everything is held by value or shared pointer, because the row that asked for the icon may
    // expire while the download is still queued or running.
    ItemIconWorker(std::string url, std::string localPath, std::shared_ptr<LobbyIconHandover> handover)
        : mUrl(std::move(url)), mLocalPath(std::move(localPath)), mHandover(std::move(handover))
    {
    }

    // Every failure returns without handing anything over, so the row simply stays without a
    // picture.
    void work() override
    {
        SDL_Surface *picture = nullptr;
        if (fileExists(mLocalPath)) {
            // Another row of the same game fetched it meanwhile.
            picture = decodeImageSpecSized(mLocalPath.c_str(), kLobbyIconSide, kLobbyIconSide, kIconFallback, true);
        } else {
            std::string temp;
            if (fetchLobbyIcon(mUrl, mLocalPath, &temp) != 0)
                return;
            // No fallback is named here, unlike above. With one, a broken download could decode to
            // the fallback picture and its file would be kept as the game's icon.
            if (pictureFileSane(temp))
                picture = decodeImageSpecSized(temp.c_str(), kLobbyIconSide, kLobbyIconSide, nullptr, false);
            // Only a picture is kept on the card, and only under its own name.
            if (!picture || rename(temp.c_str(), mLocalPath.c_str()) != 0) {
                oprintf("lobby: %s is no picture, not kept\n", mUrl.c_str());
                // Also reached when only the rename failed; then a decoded picture exists and must
                // be freed here.
                unlink(temp.c_str());
                if (picture)
                    SDL_FreeSurface(picture);
                return;
            }
        }
        if (!picture)
            return;
        // The lock is taken only for the append, after download and decoding, so the menu never
        // waits for those. The handover now owns the picture.
        std::lock_guard<std::mutex> guard(mHandover->lock);
        mHandover->ready.emplace_back(mLocalPath, picture);
    }

    // Only asks for a redraw; the picture waits in the handover until refresh calls adoptIcons.
    void notify() override { postCommandEvent(CODE_REDRAW); }

private:
    std::string mUrl;
    std::string mLocalPath;
    std::shared_ptr<LobbyIconHandover> mHandover;
};
} // namespace

// Tells whether a game can be played here. emuLabel may be null and is written only on success.
// For an emulator game it gets the full local label, so an announced "GB" may become "GB Games";
// for a built-in console it gets the announced label unchanged.
bool findLobbyEmulator(int gameType, const std::string &gameLabel, std::string *emuLabel)
{
    if (gameType == kLobbyTypeEmuGame) {
        const EmuItem *emu = catalogueEmulator(gameLabel);
        if (emu && emuLabel)
            *emuLabel = emu->label;
        return emu != nullptr;
    }
    // Both ends of the range belong to it, and the core for the type must exist as well.
    if (gameType >= kLobbyTypeConsoleFirst && gameType <= kLobbyTypeConsoleLast && builtinCoreExists(gameType)) {
        if (emuLabel)
            *emuLabel = gameLabel;
        return true;
    }
    return false;
}

int ClientGameAction::dowork(void *)
{
    oprintf("join %s of %s (type %d)\n", mLabel.c_str(), mHostIp.c_str(), mGameType);
    if (mGameType == kLobbyTypeEmuGame) {
        // Looked up again at the moment of joining, because the catalogue may have changed since
        // the row was made. The row keeps no pointer into it.
        const EmuItem *emu = catalogueEmulator(mGameLabel);
        if (!emu) {
            oprintf("lobby: no emulator %s here any more\n", mGameLabel.c_str());
            return -1;
        }
        return emu_loadrom_internal(mLabel.c_str(), emu, mGamePath.c_str(), mIconPath.c_str(), kLobbyTypeEmuGame,
                                    mHostIp.c_str(), -1);
    }
    // The built-in consoles have no catalogue record: no loading background.
    return defemu_loadrom_internal(mLabel.c_str(), mGamePath.c_str(), mIconPath.c_str(), mGameType, mHostIp.c_str(), "",
                                   "", "");
}

// Only mIcon belongs to the row. The built-in picture is the menu's, and a downloaded one is the
// cache's.
HallGameItem::~HallGameItem()
{
    delete mIcon;
}

OrvaniSurface *HallGameItem::getLabelIcon()
{
    if (mIcon)
        return mIcon;
    if (mBuiltinIcon)
        return mBuiltinIcon;
    // Asked again on each call, so a row gets its downloaded picture as soon as the cache holds
    // it, without being told. Until then the result is null.
    return mIconCache ? static_cast<OrvaniSurface *>(mIconCache->get(mLocalIcon)) : nullptr;
}

// Frees the pictures that were delivered but never adopted. This runs when the menu and the last
// worker have both let go of the handover.
LobbyIconHandover::~LobbyIconHandover()
{
    for (auto &entry : ready)
        SDL_FreeSurface(entry.second);
}

HallMenu::HallMenu(LobbyListener::NetworkCheck networkUp, LobbyListener::EventSink sink)
    : TextMenuDrawer("skin/list-item-2line-long-bg-f.png", "skin/list-item-2line-long-bg-n.png", kRowsPerPage, 0),
      mNetworkUp(networkUp), mIconCache(release_orvanisurface, 100), mWorker(new BGWorkThread(kIconJobsMax)),
      mHandover(std::make_shared<LobbyIconHandover>()), mListener(networkUp, sink ? sink : postCommandEvent)
{
    oprintf("HallMenu\n");
}

HallMenu::~HallMenu()
{
    mListener.join();
    // The running download ends before the cache it fills goes.
    delete mWorker;
    // The rows point at the cache and the built-in picture, so they are deleted before either.
    clearItemList();
    mIconCache.clear();
    delete mBuiltinIcon;
    oprintf("~HallMenu\n");
}

void *HallMenu::getItemByIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(mRows.size()))
        return nullptr;
    // Converted to the provider type before it becomes a void pointer, since readers cast it back
    // to that type and a base class may lie at a different address than the row.
    return static_cast<TextMenuItemProvider *>(mRows[index]);
}

int HallMenu::eventHandling()
{
    int code = wait_event(nullptr);
    // The list window and the tab window's list both read through here,
    // so the lobby sees its own event wherever it is shown.
    if (code == kLobbyChangedEvent)
        return onUnhandledEvent(code);
    return handleCode(code);
}

void HallMenu::clearItemList()
{
    for (HallGameItem *row : mRows)
        delete row;
    mRows.clear();
    mCurrPos = mPageStart = mPageEnd = 0;
}

void HallMenu::activate(bool on)
{
    // Remembers that the lobby is wanted even if the listener does not get going; refresh retries
    // as long as this is set.
    mActive = on;
    if (on) {
        oprintf("HallMenu activate %d, messagerun %d, start message thread\n", on, mListener.running());
        mListener.start();
    } else {
        mListener.stop();
        oprintf("HallMenu activate %d, messagerun %d, stop message thread\n", on, mListener.running());
    }
}

int HallMenu::onUnhandledEvent(int code)
{
    if (code != kLobbyChangedEvent)
        return -1;
    takeAnnouncements();
    return -1;
}

void HallMenu::refresh()
{
    // Announcements that came while another window was on top wait here
    // too; their event went to that window.
    takeAnnouncements();
    adoptIcons();
    // Read after takeAnnouncements has stamped its rows, so no row's time lies ahead of it and the
    // unsigned subtraction in expireRows cannot wrap.
    const uint64_t now = monotonicMs();
    expireRows(now);
    // Shown while the handheld was not on a network yet (the menu just
    // started, Wi-Fi joining): the lobby starts hearing once it is.
    if (mActive && !mListener.running() && now - mLastRetryMs >= 1000) {
        // Set even when the network turns out to be down, so the check too runs at most once a
        // second: after a try at 5000 ms the next comes at 6000 ms or later.
        mLastRetryMs = now;
        if (!mNetworkUp || mNetworkUp())
            mListener.start();
    }
}

void HallMenu::takeAnnouncements()
{
    std::vector<LobbyAnnouncement> taken = mListener.take();
    if (taken.empty())
        return;
    // One time serves the whole batch, so its rows age together.
    const uint64_t now = monotonicMs();
    for (const LobbyAnnouncement &announcement : taken)
        addOrRefresh(announcement, now);
}

void HallMenu::addOrRefresh(const LobbyAnnouncement &a, uint64_t now)
{
    // Two hosts may well run the same game: a row is one game of one host.
    for (HallGameItem *row : mRows) {
        if (row->mLabel == a.label && row->mHostIp == a.hostIp) {
            oprintf("update item %s %llu->%llu\n", row->mLabel.c_str(),
                    static_cast<unsigned long long>(row->mHeardMs), static_cast<unsigned long long>(now));
            // A repeated announcement only renews the time; the row keeps the icon, paths and type
            // it was made with.
            row->mHeardMs = now;
            return;
        }
    }
    std::string emuLabel;
    // A game that nothing here can run gets no row.
    if (!findLobbyEmulator(a.gameType, a.gameLabel, &emuLabel))
        return;
    const LobbyRowPlan plan = lobbyRowPlan(a);
    auto *row = new HallGameItem();
    row->mLabel = a.label;
    row->mIconUrl = plan.iconUrl;
    row->mLocalIcon = plan.localIcon;
    row->mLocalGame = plan.localGame;
    row->mHostIp = a.hostIp;
    row->mEmuLabel = emuLabel;
    row->mGameType = a.gameType;
    row->mIconCache = &mIconCache;
    row->mHeardMs = now;
    row->mAction.mWinType = a.gameType;
    row->mAction.mGameLabel = a.gameLabel;
    row->mAction.mLabel = a.label;
    row->mAction.mGamePath = row->mLocalGame;
    row->mAction.mIconPath = row->mLocalIcon;
    row->mAction.mHostIp = a.hostIp;
    row->mAction.mGameType = a.gameType;
    oprintf("emuitem is %s,  gametypeval = %d, gamelabelstr = %s\n", emuLabel.c_str(), a.gameType,
            a.gameLabel.c_str());
    // No local icon path means the shared built-in picture. A file on the card is loaded at once
    // and belongs to the row. Otherwise a download is queued, unless the cache already holds the
    // picture.
    if (row->mLocalIcon.empty())
        row->mBuiltinIcon = builtinIcon();
    else if (fileExists(row->mLocalIcon))
        row->mIcon = LoadOrvaniSurfaceSpecSized(row->mLocalIcon.c_str(), kLobbyIconSide, kLobbyIconSide,
                                                kIconFallback, true);
    else if (!mIconCache.get(row->mLocalIcon))
        mWorker->addWorker(new ItemIconWorker(row->mIconUrl, row->mLocalIcon, mHandover));
    mRows.push_back(row);
    const int count = static_cast<int>(mRows.size());
    // mPageEnd is inclusive: with a page start of 5 and 7 rows it is min(10, 7) - 1 = 6. Cursor
    // and page start stay, so a new row at the end does not move the selection.
    mPageEnd = std::min(mPageStart + kRowsPerPage, count) - 1;
    oprintf("currentpos=%d, pagestart=%d, endpos=%d\n", mCurrPos, mPageStart, mPageEnd);
}

OrvaniSurface *HallMenu::builtinIcon()
{
    // The picture a host without one names is its theme's game picture:
    // ours stands in for it, one for all such rows.
    if (!mBuiltinIcon)
        mBuiltinIcon = LoadOrvaniSurfaceSpecSized(nullptr, kLobbyIconSide, kLobbyIconSide, kIconFallback, true);
    return mBuiltinIcon;
}

void HallMenu::adoptIcons()
{
    std::vector<std::pair<std::string, SDL_Surface *>> ready;
    {
        std::lock_guard<std::mutex> guard(mHandover->lock);
        // The swap empties the handover in one short step, and the surfaces are made after the
        // lock is released.
        ready.swap(mHandover->ready);
    }
    for (auto &entry : ready) {
        // Two rows of the same game from different hosts can each have queued a fetch, so a path
        // may arrive twice. The first picture stays, as rows may be showing it, and the later one
        // is freed.
        if (mIconCache.get(entry.first)) {
            SDL_FreeSurface(entry.second);
            continue;
        }
        if (OrvaniSurface *surface = makeOrvaniSurface(entry.second))
            mIconCache.put(entry.first, surface);
    }
}

void HallMenu::expireRows(uint64_t now)
{
    const int before = static_cast<int>(mRows.size());
    for (size_t i = 0; i < mRows.size();) {
        HallGameItem *row = mRows[i];
        // A row exactly as old as the timeout still stays. After an erase the index is not
        // advanced, because the next row has moved into this place.
        if (now - row->mHeardMs <= kLobbyRowTimeoutMs) {
            ++i;
            continue;
        }
        oprintf("%s timeout(now=%llu, timestamp=%llu), removed it\n", row->mLabel.c_str(),
                static_cast<unsigned long long>(now), static_cast<unsigned long long>(row->mHeardMs));
        delete row;
        mRows.erase(mRows.begin() + static_cast<long>(i));
    }
    const int count = static_cast<int>(mRows.size());
    // With nothing removed, the page is left as it was.
    if (count == before)
        return;
    // Brings the cursor back into the list: at 6 with 5 rows left it becomes 4, and in an empty
    // list 0. This comes before placePage, so that the page is placed for a valid cursor.
    if (mCurrPos >= count)
        mCurrPos = count > 0 ? count - 1 : 0;
    placePage(count);
}
