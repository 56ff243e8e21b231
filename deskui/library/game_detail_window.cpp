/*
 * Shows one item of a list at full size and launches it, keeping its own copies of the row's
 * strings instead of pointers to catalogue items. After the push, refresh() looks for a text list
 * in the window beneath and binds it as mParentList. From then on handleCode() moves that list's
 * cursor and followList() copies the new row in through resetDetails(). A row that is still
 * loading leaves the old details standing, which showsListCursor() reports, so launch() refuses
 * until the two agree. saveState() and restoreState() carry the details through JSON.
 */
#include "deskui/library/game_detail_window.h"

#include "deskui/library/app_action.h"
#include "deskui/library/emu_action.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/detail_names.h"
#include "deskui/library/model/item_lookup.h"
#include "deskui/library/model/launchers.h"
#include "deskui/library/model/thumb_path.h"
#include "deskui/library/search_windows.h"

#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/image_loader.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/status_bar.h"
#include "deskui/shell/text.h"
#include "deskui/shell/text_menu_drawer.h"
#include "deskui/shell/text_menu_item.h"
#include "deskui/shell/theme.h"

#include "common/localized_json.h"
#include "common/logger.h"

#include <cstdio>

namespace {
constexpr int kThumbWidth = 390;
constexpr int kThumbHeight = 570;
// The fallback goes to the image loader together with the path; the default below goes to
// makeThumbPath() when a path has to be derived from the game path.
constexpr const char *kThumbFallback = "skin/ic-game-530.png";
constexpr const char *kThumbDefault = "skin/ic-game-580.png";
constexpr int kFavouriteText = 44;

// The list a window below the detail window shows, or null. Only a text
// list's rows are games and apps; a saved stack may put the detail window
// above any window, whose rows (icons, settings, networks) it cannot show.
ListMenu *listOfWindow(OrvanisWindow *window)
{
    // The cast gives null both for a window without a list and for a list of another type, so
    // callers need a single test.
    return window ? dynamic_cast<TextMenuDrawer *>(window->shownList()) : nullptr;
}

// A missing member, or one that is not a string, leaves *out untouched, so the value set by the
// constructor survives.
void readString(cJSON *obj, const char *name, std::string *out)
{
    const cJSON *item = jsonGetItem(obj, name);
    if (cJSON_IsString(item))
        *out = item->valuestring;
}
} // namespace

GameDetailWindow::GameDetailWindow(std::string name, std::string secondary, std::string gamePath,
                                   std::string thumbPath, int index, int kind, bool favourite)
    : OrvanisWindow(kTitle, WINDOW_TYPE_GAME_DETAIL), mName(std::move(name)), mSecondary(std::move(secondary)),
      mThumbPath(std::move(thumbPath)), mGamePath(std::move(gamePath)), mIndex(index), mKind(kind),
      mFavourite(favourite)
{
    // Reads the members, since the parameters have already been moved from.
    if (mThumbPath.empty())
        mThumbPath = makeThumbPath(mGamePath, kThumbDefault);
    // mNameLines is derived from mName and must be split again wherever mName changes, as
    // resetDetails() and restoreState() do.
    mNameLines = splitNames(mName);
}

GameDetailWindow::~GameDetailWindow()
{
    freeImages();
}

void GameDetailWindow::setBackground(std::string background, std::string colour, std::string effect)
{
    mBackground = std::move(background);
    mThemeColour = std::move(colour);
    mLedEffect = std::move(effect);
}

void GameDetailWindow::loadThumb()
{
    delete mThumb;
    oprintf("Gamedetail load thumbnail %s\n", mThumbPath.c_str());
    mThumb = LoadOrvaniSurfaceSpecSized(mThumbPath.c_str(), kThumbWidth, kThumbHeight, kThumbFallback, true);
}

void GameDetailWindow::loadImages()
{
    loadThumb();
    delete mStar;
    // Stays null for an item that is not a favourite; draw() tests for that.
    mStar = mFavourite ? LoadOrvaniSurface(gThemePath ? gThemePath : "../res/", "skin/icon-star.png") : nullptr;
}

void GameDetailWindow::freeImages()
{
    delete mThumb;
    delete mStar;
    // Cleared because quit() and the destructor both come here; a second call then deletes null,
    // which does nothing.
    mThumb = mStar = nullptr;
}

void GameDetailWindow::init()
{
    loadImages();
}

void GameDetailWindow::quit()
{
    freeImages();
}

// Takes over the window: without a window list it is deleted at once. The result is 0 either way,
// so the caller must not rely on the pointer afterwards.
int pushDetailWindow(GameDetailWindow *window)
{
    window->init();
    if (!gWinList) {
        delete window;
        return 0;
    }
    gWinList->push_back(window);
    return 0;
}

// arg must point to a TextMenuItemProvider, as the cast cannot check it. Null, a row not loaded
// yet, returns before mIndex changes, so showsListCursor() stays false and refresh() tries again.
void GameDetailWindow::resetDetails(void *arg, int index)
{
    auto *item = static_cast<TextMenuItemProvider *>(arg);
    if (!item)
        return;
    mName = item->getLabel();
    Action *action = item->getAction();
    if (auto *app = dynamic_cast<AppAction *>(action)) {
        if (app->app) {
            mSecondary = app->app->label;
            mGamePath = app->app->launch;
            mThumbPath = app->app->icontop;
        }
    } else if (auto *game = dynamic_cast<EmuAction *>(action)) {
        mSecondary = game->emu ? game->emu->label : "";
        mGamePath = game->rompath;
        mThumbPath = game->imgpath;
    }
    if (mThumbPath.empty())
        mThumbPath = makeThumbPath(mGamePath, kThumbDefault);
    mIndex = index;
    if (action)
        mKind = action->mWinType;
    // Remembered before the overwrite, so the star is loaded or dropped only when the mark really
    // changes.
    const bool wasFavourite = mFavourite;
    mFavourite = item->isFavourite();
    // Pictures are replaced only if the window already holds some; before init() there are none,
    // and loadImages() will use the new values.
    if (mThumb)
        loadThumb();
    if (mFavourite != wasFavourite && (mThumb || mStar)) {
        delete mStar;
        mStar = mFavourite ? LoadOrvaniSurface(gThemePath ? gThemePath : "../res/", "skin/icon-star.png") : nullptr;
    }
    mNameLines = splitNames(mName);
}

void GameDetailWindow::followList()
{
    if (mParentList)
        resetDetails(mParentList->getItemByIndex(mParentList->mCurrPos), mParentList->mCurrPos);
}

bool GameDetailWindow::showsListCursor() const
{
    // With no list bound the window counts as in step, so it can launch from its own details. If
    // row 4 is shown and the cursor has moved to a row 5 that is still loading, this is false.
    return !mParentList || mIndex == mParentList->mCurrPos;
}

void GameDetailWindow::refresh()
{
    // The cursor may sit on a row whose page was still loading when it
    // moved there: the details follow once the row is in.
    if (mParentList) {
        if (!showsListCursor())
            followList();
        return;
    }
    // With three windows the one under the top is at index 3 - 2 = 1; with fewer, no list is
    // looked for.
    if (!gWinList || gWinList->size() < 3)
        return;
    OrvanisWindow *below = (*gWinList)[gWinList->size() - 2];
    ListMenu *list = listOfWindow(below);
    void *item = list ? list->getItemByIndex(list->mCurrPos) : nullptr;
    if (!item)
        return; // no list, or a row still loading: tried again next frame
    oprintf("parent win is %s, %d: %p\n", getLangStr(below->mTitle), below->mType, static_cast<void *>(below));
    // Bound only once a row is at hand. The pointer is not cleared afterwards, so the list has to
    // outlive this window's use of it.
    mParentList = list;
    resetDetails(item, list->mCurrPos);
}

int GameDetailWindow::launch()
{
    // Never the game of a row the list's cursor has left.
    if (!showsListCursor()) {
        // The row may have arrived since the last refresh(), so it gets one more try before the
        // launch is refused.
        followList();
        if (!showsListCursor())
            return -1;
    }
    if (mKind == kKindEmuGame) {
        // Looked up again by path, because the window holds no item pointer that a catalogue
        // reload could invalidate. An emulator that is gone gives -1.
        EmuItem *emu = findEmuOwningPath(mGamePath.c_str());
        if (!emu)
            return -1;
        return emu_loadrom_internal(mName.c_str(), emu, mGamePath.c_str(), mThumbPath.c_str(), kKindEmuGame, nullptr,
                                    -1);
    }
    if (mKind == kKindApp || mKind == kKindPort) {
        const AppList &list = mKind == kKindApp ? gAppList : gPortList;
        int index = findAppIdx(list, mGamePath.c_str());
        if (index < 0)
            return -1;
        return loadapp_internal(list[index].get(), mKind);
    }
    // Other kinds need no catalogue item: they start from the window's own strings and theme
    // values.
    return defemu_loadrom_internal(mName.c_str(), mGamePath.c_str(), mThumbPath.c_str(), mKind, nullptr, mBackground,
                                   mThemeColour, mLedEffect);
}

int GameDetailWindow::eventHandling()
{
    return handleCode(wait_event(nullptr));
}

int GameDetailWindow::handleCode(int code)
{
    switch (code) {
    case CODE_A:
    case CODE_Y:
        return launch();
    case CODE_B:
    case CODE_X:
    case CODE_LEFT:
        return CODE_BACK;
    case CODE_UP:
        if (mParentList) {
            // The cursor must move first, as followList() reads the list's mCurrPos.
            mParentList->moveBackward();
            followList();
        }
        return -1;
    case CODE_DOWN:
        if (mParentList) {
            mParentList->moveForward();
            followList();
        }
        return CODE_DOWN;
    case CODE_REDRAW:
    case CODE_SDCARD_MOUNTED:
    case CODE_SDCARD_REMOVED:
        // Handed back to the caller unchanged; the window does nothing about them itself.
        return code;
    default:
        return -1;
    }
}

int GameDetailWindow::draw()
{
    draw_back(getLangStr(kTitle), WINDOW_TYPE_GAME_DETAIL, mBackground, mThemeColour, mLedEffect);
    if (mThumb) {
        // Centres the picture in a band 580 high starting at y 70: a height of 570 gives 70 + 5 =
        // 75.
        SDL_Rect at{0, 70 + (580 - mThumb->getHeight()) / 2, mThumb->getWidth(), mThumb->getHeight()};
        mThumb->render(nullptr, &at, true);
    }
    char number[16];
    // Positions count from 0 but are shown from 1, so 41 prints "0042". The cap keeps four digits
    // and stops a restored INT_MAX from overflowing in the addition.
    snprintf(number, sizeof number, "%04d", mIndex >= 9999 ? 9999 : mIndex + 1);
    DrawString(gListFontSubtxt, SDL_Rect{165, 75, 60, 35}, number, gListColorSeq, false, false);
    // Ends up as the rectangle of the last name line, below which the star goes. Two lines end
    // with y 135 and height 20, so the star is at 160; with no lines this starting value puts it
    // at 155.
    SDL_Rect last{169, 115, 1100, 35};
    for (size_t i = 0; i < mNameLines.size(); ++i) {
        last = SDL_Rect{169, 115 + 20 * static_cast<int>(i), 1100, 20};
        DrawString(gListFontTxt, last, mNameLines[i].c_str(), gListColorTxt, false, false);
    }
    if (mFavourite && mStar) {
        SDL_Rect star{169, last.y + last.h + 5, mStar->getWidth(), mStar->getHeight()};
        mStar->render(nullptr, &star, true);
        const int textX = star.x + star.w + 10;
        // The text may run to x 1270: a star 30 wide gives textX 209 and a width of 1061.
        DrawString(gListFontTxt, SDL_Rect{textX, star.y, 1270 - textX, 35}, getLangStr(kFavouriteText),
                   gListColorTxt, false, false);
    }
    return 0;
}

void GameDetailWindow::saveState(cJSON *obj)
{
    // The member names and types must match what restoreState() reads.
    cJSON_AddStringToObject(obj, "gamename", mName.c_str());
    cJSON_AddStringToObject(obj, "gamepath", mGamePath.c_str());
    cJSON_AddStringToObject(obj, "thumbpath", mThumbPath.c_str());
    cJSON_AddNumberToObject(obj, "gameidx", mIndex);
    cJSON_AddNumberToObject(obj, "gametype", mKind);
    cJSON_AddBoolToObject(obj, "favourite", mFavourite);
}

// Takes over only members that are present with the right type; the rest keep their current
// values.
void GameDetailWindow::restoreState(cJSON *obj)
{
    readString(obj, "gamename", &mName);
    readString(obj, "gamepath", &mGamePath);
    readString(obj, "thumbpath", &mThumbPath);
    const cJSON *index = jsonGetItem(obj, "gameidx");
    // A list position; cJSON gives INT_MAX for any larger number.
    if (cJSON_IsNumber(index) && index->valueint >= 0)
        mIndex = index->valueint;
    const cJSON *kind = jsonGetItem(obj, "gametype");
    if (cJSON_IsNumber(kind))
        mKind = kind->valueint;
    const cJSON *favourite = jsonGetItem(obj, "favourite");
    if (cJSON_IsBool(favourite))
        mFavourite = cJSON_IsTrue(favourite);
    mNameLines = splitNames(mName);
}

int showCursorDetail(ListMenu *list)
{
    // A null list gives a null item and a null action, so the last line does not touch the list in
    // that case.
    auto *item = list ? static_cast<TextMenuItemProvider *>(list->getItemByIndex(list->mCurrPos)) : nullptr;
    Action *action = item ? item->getAction() : nullptr;
    return action ? action->showdetail(item, list->mCurrPos) : -1;
}
