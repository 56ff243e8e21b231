// Drawing and the per-frame refresh of the tab window.
#include "common/logger.h"
#include "deskui/app/tab_menu_window.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/library_flags.h"
#include "deskui/shell/icon_menu.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/monotonic.h"
#include "deskui/shell/status_bar.h"
#include "deskui/shell/text.h"
#include "deskui/shell/theme.h"

namespace {
// How long the cursor rests on a cell before its background is shown.
constexpr uint64_t kBackgroundDelayMs = 500;
constexpr int kBarY = 15;
constexpr int kBarH = 39;
constexpr int kLabelGap = 48;
constexpr int kNoneLabel = 144;

// Through the text cache the label is drawn from, so the bar measures
// nothing again from frame to frame.
int textWidth(const char *text, SDL_Color color)
{
    // A missing font or an empty text measures 0. The surface comes from the cache and is not
    // freed here.
    OrvaniSurface *surface = gNavFont && *text ? getCachedSurface(gNavFont, text, color, false) : nullptr;
    return surface ? surface->getWidth() : 0;
}

// A null image draws nothing, so a picture absent from the skin leaves a gap and the rest of the
// bar is still drawn.
void renderAt(OrvaniSurface *image, int x, int y)
{
    if (!image)
        return;
    SDL_Rect at = {x, y, 0, 0};
    image->render(nullptr, &at, true);
}

void renderStretched(OrvaniSurface *image, int x, int y, int w)
{
    // The width is a difference worked out by the caller and can reach zero or below when an end
    // piece is wide.
    if (!image || w <= 0)
        return;
    SDL_Rect at = {x, y, w, image->getHeight()};
    image->render(nullptr, &at, false);
}

// Theme path assumed while gThemePath is null.
const char *const kCurrentTheme = "../res/";
} // namespace

// Finds the catalogue entry under the cursor and takes over its background, colour and effect once
// the cursor has rested. Tabs without an index map, and edit mode, leave all three empty, which
// then count as a choice like any other.
void TabMenuWindow::pickBackground()
{
    std::string background, colour, effect;
    int title = currentTabTitle();
    std::vector<int> *map = indexMapOf(title);
    ListMenu *list = currentList();
    if (map && list && !editing()) {
        int cell = list->mCurrPos;
        // Both the cell and the entry index are checked against current sizes before use, so a map
        // longer than its catalogue list reads nothing out of range.
        if (cell >= 0 && cell < static_cast<int>(map->size())) {
            size_t entry = static_cast<size_t>((*map)[cell]);
            if (title == TAB_GAMES && entry < gEmuList.size()) {
                EmuItem *emu = gEmuList[entry].get();
                background = emu->background, colour = emu->themecolor, effect = emu->effectsh;
            } else if (title == TAB_BESTS && entry < gBestEmuList.size()) {
                EmuItem *emu = gBestEmuList[entry].get();
                background = emu->background, colour = emu->themecolor, effect = emu->effectsh;
            } else if (title == TAB_APPS && entry < gAppList.size()) {
                AppItem *app = gAppList[entry].get();
                background = app->background, colour = app->themecolor, effect = app->effectsh;
            } else if (title == TAB_PORTS && entry < gPortList.size()) {
                AppItem *app = gPortList[entry].get();
                background = app->background, colour = app->themecolor, effect = app->effectsh;
            }
        }
    }
    uint64_t now = monotonicMs();
    // A new background restarts the wait: one first seen at 1000 ms is applied on the first frame
    // after 1500. Only the background path is compared, so moving between entries that share one
    // changes colour and effect without a new wait.
    if (background != mPendingBg) {
        mPendingBg = background;
        mPendingSince = now;
    } else if (now - mPendingSince > kBackgroundDelayMs) {
        mBackground = background;
        mThemeColour = colour;
        mLedEffect = effect;
    }
}

// Works in three passes: place the labels, draw the marker of the current tab, then draw the texts
// so that they lie over the marker.
void TabMenuWindow::drawTabBar()
{
    OrvaniSurface *tipsL = mBarImages[TIPS_L];
    renderAt(tipsL, 278, 21);
    int x = 308 + (tipsL ? tipsL->getWidth() : 0);
    int shown = 0;
    struct Label {
        const char *text;
        int x;
        int w;
        bool current;
    } labels[3];
    // The array holds three labels, so the loop stops there even if mVisibleTabs is larger; a
    // negative first tab counts as 0.
    for (int i = mFirstTab < 0 ? 0 : mFirstTab; i < static_cast<int>(mTabs.size()) && shown < mVisibleTabs && shown < 3;
         ++i) {
        const char *text = getLangStr(mTabs[i].title);
        bool current = i == mCurTab;
        // Measured in the colour it will be drawn in. If a label is 80 wide at x 338, the next
        // starts at 338 + 80 + 48 = 466.
        int w = textWidth(text, current ? gNavColorTxtSel : gNavColorTxt);
        labels[shown++] = {text, x, w, current};
        x += w + kLabelGap;
    }
    for (int i = 0; i < shown; ++i) {
        if (!labels[i].current)
            continue;
        // The light pictures mark the tab while the list has the focus, the selected ones while
        // the bar has it.
        OrvaniSurface *left = mBarImages[mListFocused ? LIGHT_LEFT : SEL_LEFT];
        OrvaniSurface *mid = mBarImages[mListFocused ? LIGHT_MID : SEL_MID];
        OrvaniSurface *right = mBarImages[mListFocused ? LIGHT_RIGHT : SEL_RIGHT];
        int h = mid ? mid->getHeight() : kBarH;
        // Centres the marker in the bar: a height of 31 gives 15 + 4 = 19.
        int y = kBarY + (kBarH - h) / 2;
        renderAt(left, labels[i].x - 17, y);
        // The middle runs from the end of the left piece to the end of the label, where the right
        // piece begins. With a left piece 10 wide it starts 7 before the label and is the label's
        // width plus 7.
        renderStretched(mid, labels[i].x - 17 + (left ? left->getWidth() : 0),
                        y, labels[i].w + 17 - (left ? left->getWidth() : 0));
        renderAt(right, labels[i].x + labels[i].w, y);
    }
    for (int i = 0; i < shown; ++i) {
        SDL_Rect at = {labels[i].x, kBarY, labels[i].w, kBarH};
        DrawString(gNavFont, at, labels[i].text, labels[i].current ? gNavColorTxtSel : gNavColorTxt, ALIGN_LEFT_MIDDLE);
    }
    if (shown > 0)
        renderAt(mBarImages[TIPS_R], labels[shown - 1].x + labels[shown - 1].w + 30, 21);
}

int TabMenuWindow::draw()
{
    // Must come before draw_back, so a choice that has just settled shows in this same frame.
    pickBackground();
    draw_back("ORVANI", WINDOW_TYPE_TAB, mBackground, mThemeColour, mLedEffect);
    if (mTabs.empty()) {
        SDL_Rect all = {0, 0, 1280, 720};
        DrawString(gNavFont, all, getLangStr(kNoneLabel), gNavColorTxt, ALIGN_CENTER);
        return 0;
    }
    drawTabBar();
    if (ListMenu *list = currentList())
        list->draw();
    return 0;
}

// Rebuilds the tabs when the library flags or the theme changed, and otherwise only refreshes
// lists. If both changed, the theme branch runs.
void TabMenuWindow::refresh()
{
    const char *theme = gThemePath ? gThemePath : kCurrentTheme;
    bool themeChanged = mThemePath != theme;
    if (TabFlags::current() != mFlags && !themeChanged) {
        // The open edit is undone before deinitTab, because undoing it reads the edited tab from
        // mTabs.
        restoreEditVisibility();
        deinitTab();
        initTab();
        // The cursor goes to the last tab with up to two before it in view: six tabs give current
        // 5 and first 3, two tabs give 1 and 0.
        mCurTab = static_cast<int>(mTabs.size()) - 1;
        mFirstTab = mCurTab - 2 > 0 ? mCurTab - 2 : 0;
        setListsFocused(mListFocused);
        return;
    }
    if (themeChanged) {
        // The state travels through a temporary JSON object: saved while the tabs still exist,
        // read back after mTabStates is cleared and before initTab builds the new ones.
        cJSON *state = cJSON_CreateObject();
        saveState(state);
        restoreEditVisibility();
        deinitTab();
        mTabStates.clear();
        restoreState(state);
        cJSON_Delete(state);
        initTab();
        setListsFocused(mListFocused);
        freeBarImages();
        loadBarImages();
        activateShownLobby();
        return;
    }
    if (currentTabTitle() == TAB_NETPLAY && currentList())
        currentList()->refresh();
    refreshLibraryLists();
}
