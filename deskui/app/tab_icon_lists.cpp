/*
 * Turns the emulator and app entries of the catalogue, and a fixed table of settings pages, into
 * cells of icon menus. A home tab's menu is made by newTabIconMenu and then filled by addEmuCells
 * or addAppCells; both steps take the style, so they must be given the same one. Entries reach
 * their cells as raw pointers, and hidden entries are skipped outside edit mode. A cell's position
 * can therefore differ from its catalogue index, and the optional index map records the link. The
 * Bests and Settings pages build and fill their menus in one call.
 */
#include "deskui/app/tab_icon_lists.h"

#include "common/logger.h"
#include "common/settings_store.h"
#include "deskui/library/model/launchers.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/theme.h"

#include <cstdio>

namespace {
const char *kGridCover = "skin/grid-item-bg-n.png";

struct StyleCellBgs {
    OrvaniSurface *focused;
    OrvaniSurface *normal;
    OrvaniSurface *idle;
};

// Only the strip has a third background; the grids pass null for it. Any value other than strip or
// grid takes the small grid's pair.
StyleCellBgs cellBgsOf(int style)
{
    switch (style) {
    case kMenuStyleStrip:
        return {main_nav_bg, main_nav_nbg, main_nav_nbgl};
    case kMenuStyleGrid:
        return {main_nav_bg2, main_nav_nbg2, nullptr};
    default:
        return {main_nav_bg3, main_nav_nbg3, nullptr};
    }
}

// A picture path of the catalogue, or null when the entry has none, so the
// cell shows its icon alone.
const char *pictureOrNull(const std::string &path)
{
    // The pointer belongs to the entry's string, so it holds only while that string lives
    // unchanged.
    return path.empty() ? nullptr : path.c_str();
}

// The cell of a catalogue entry (an emulator or an app): its label, its top
// icon focused and not, and the background, colour and light effect it
// brings to the screen when focused.
template <class Entry>
IconMenuItem *entryCell(Entry *entry, int kind, std::string (*subLabelFn)(void *), const char *cover,
                        OrvaniSurface *focusCellBg, OrvaniSurface *normalCellBg, OrvaniSurface *idleCursorBg)
{
    return new IconMenuItem(entry->label.c_str(), subLabelFn, entry->icontop.c_str(), entry->icontop.c_str(), cover,
                            focusCellBg, normalCellBg, idleCursorBg, kind, entry, false, entry->background,
                            entry->themecolor, entry->effectsh);
}
} // namespace

void placeCells(IconMenu *menu, const CellGrid &grid)
{
    menu->mGridLeft = grid.left;
    menu->mGridTop = grid.top;
    menu->mCellW = grid.cellW;
    menu->mCellH = grid.cellH;
    menu->mGapX = grid.gapX;
    menu->mGapY = grid.gapY;
    menu->mLabelsUnderCells = grid.labelsUnderCells;
    menu->mCoverAlways = grid.coverAlways;
}

IconMenuItem *newTitledCell(int titleId, const char *focusIcon, const char *normalIcon, const char *cover,
                            OrvaniSurface *focusCellBg, OrvaniSurface *normalCellBg, int kind)
{
    // With a null entry and empty background, colour and effect, focusing such a cell brings
    // nothing of its own to the screen.
    return new IconMenuItem(titleId, nullptr, focusIcon, normalIcon, cover, focusCellBg, normalCellBg, nullptr, kind,
                            nullptr, false, "", "", "");
}

void applyLargeGridGeometry(IconMenu *menu)
{
    // Four columns start at x 20, 335, 650 and 965, and the last ends at 1260, leaving the same
    // margin of 20 on a 1280-wide screen. The two rows start at y 90 and 380 and end at 650.
    placeCells(menu, {20, 90, 295, 270, 20, 20, true, false});
    menu->mIconTop = 20;
    menu->mIconMaxW = 180;
    menu->mIconMaxH = 180;
}

IconMenu *newTabIconMenu(int style)
{
    IconMenu *menu;
    if (style == kMenuStyleGrid) {
        menu = new IconMenu(2, 4);
        applyLargeGridGeometry(menu);
    } else if (style == kMenuStyleSmallGrid) {
        menu = new IconMenu(5, 10);
        // Ten cells of 100 with nine gaps of 10 take 1090 pixels, so a left edge of 95 centres
        // them on 1280. Five rows take 540 and, from y 180, reach exactly 720.
        placeCells(menu, {95, 180, 100, 100, 10, 10, false, false});
    } else {
        // Any style other than the two grids ends here and keeps the geometry the menu was
        // constructed with.
        menu = new IconMenu(1, 5);
    }
    menu->mWrap = false;
    return menu;
}

std::string emu_gen_sublabel(void *data)
{
    const EmuItem *emu = static_cast<const EmuItem *>(data);
    // A null pointer or a count of 0 or less gives no label, so no "0 Games" is shown.
    if (!emu || emu->romsnum < 1)
        return std::string();
    char text[32];
    // The translated string is the format and takes the count as its one integer: 1 gives "1
    // Game", 12 gives "12 Games". A text longer than the buffer is cut to 31 bytes.
    snprintf(text, sizeof text, getLangStr(emu->romsnum == 1 ? 150 : 151), emu->romsnum);
    return text;
}

void addEmuCells(IconMenu *menu, EmuList &list, int style, bool all, std::vector<int> *indexMap)
{
    StyleCellBgs bgs = cellBgsOf(style);
    oprintf("game %d\n", static_cast<int>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        EmuItem *emu = list[i].get();
        if (!all && !emu->show)
            continue;
        const char *cover = pictureOrNull(emu->icon);
        if (style == kMenuStyleStrip)
            oprintf("game %d, icon %s, roms %d, show %d\n", static_cast<int>(i), emu->icontop.c_str(), emu->romsnum,
                    emu->show);
        else
            oprintf("game %d, icon %s, poster %s, roms %d, show %d\n", static_cast<int>(i), emu->icontop.c_str(),
                    emu->icon.c_str(), emu->romsnum, emu->show);
        // The plain plate stands in for a missing picture in the large grid and in edit mode. The
        // strip and the small grid keep null outside edit mode.
        if (!cover && (style == kMenuStyleGrid || all))
            cover = kGridCover;
        menu->insertItem(entryCell(emu, kKindEmuGame, emu_gen_sublabel, cover, bgs.focused, bgs.normal, bgs.idle));
        // With entry 1 hidden out of three, an empty map becomes 0, 2, so cell 1 leads to entry 2.
        // Each insert must keep its matching push, or later cells would point at wrong entries.
        if (indexMap)
            indexMap->push_back(static_cast<int>(i));
    }
}

void addAppCells(IconMenu *menu, AppList &list, int kind, int style, bool all, std::vector<int> *indexMap)
{
    StyleCellBgs bgs = cellBgsOf(style);
    const char *what = kind == kKindPort ? "ports" : "app";
    oprintf("%s %d\n", what, static_cast<int>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        AppItem *app = list[i].get();
        oprintf("%s %d, icon %s, show %d\n", what, static_cast<int>(i), app->icontop.c_str(), app->show);
        if (!all && !app->show)
            continue;
        const char *cover = pictureOrNull(app->icon);
        // Unlike the emulator cells, the large grid alone does not bring the plate here; only edit
        // mode does.
        if (!cover && all)
            cover = kGridCover;
        menu->insertItem(entryCell(app, kind, nullptr, cover, bgs.focused, bgs.normal, bgs.idle));
        if (indexMap)
            indexMap->push_back(static_cast<int>(i));
    }
}

IconMenu *newBestsStrip(EmuList &list, std::vector<int> *indexMap)
{
    IconMenu *menu = new IconMenu(1, 3);
    menu->mWrap = false;
    int shown = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        EmuItem *emu = list[i].get();
        if (!emu->show)
            continue;
        // No background is given for the focused state; the two masks fill the normal and the idle
        // cursor slots.
        menu->insertItem(entryCell(emu, kKindEmuGame, emu_gen_sublabel, pictureOrNull(emu->icon), nullptr,
                                   best_unselect_mask, best_select_mask));
        if (indexMap)
            indexMap->push_back(static_cast<int>(i));
        ++shown;
    }
    oprintf("0 best %d\n", shown);
    // The strip slot moves to 1 only when at least two cells were made; a lone or absent cell
    // leaves the menu's default.
    if (list.size() > 1 && shown > 1)
        menu->mStripSlot = 1;
    return menu;
}

namespace {
struct SettingsCell {
    int titleId;
    const char *focusIcon;
    const char *normalIcon;
    int kind;
    bool needsBluetooth;
};

// Table order is the order of the cells on the page.
const SettingsCell kSettingsCells[] = {
    {142, "skin/ic-display.png", "skin/ic-display-n.png", 36, false},
    {95, "skin/ic-volume.png", "skin/ic-volume-n.png", 37, false},
    {111, "skin/ic-wifi.png", "skin/ic-wifi-n.png", 25, false},
    {114, "skin/ic-hotspot.png", "skin/ic-hotspot-n.png", 38, false},
    {117, "skin/ic-bluetooth.png", "skin/ic-bluetooth-n.png", 29, true},
    {108, "skin/ic-theme.png", "skin/ic-theme-n.png", 24, false},
    {22, "skin/ic-keymap.png", "skin/ic-keymap-n.png", 39, false},
    {197, "skin/ic-homepage.png", "skin/ic-homepage-n.png", 49, false},
    {143, "skin/ic-system.png", "skin/ic-system-n.png", 40, false},
    // The app store's front page (the categories of the store index).
    {136, "skin/ic-store.png", "skin/ic-store-n.png", 30, false},
};
} // namespace

IconMenu *newSettingsIconPage()
{
    IconMenu *menu = new IconMenu(2, 4);
    applyLargeGridGeometry(menu);
    // These icon sizes must follow applyLargeGridGeometry, which sets 20 and 180 and would
    // overwrite them.
    menu->mIconTop = 60;
    menu->mIconMaxW = 100;
    menu->mIconMaxH = 100;
    menu->mCoverAlways = true;
    menu->mWrap = false;
    for (const SettingsCell &cell : kSettingsCells) {
        // Without Bluetooth the cell is left out altogether, and the ones after it move up a
        // place.
        if (cell.needsBluetooth && !getFeatureBluetooth())
            continue;
        menu->insertItem(newTitledCell(cell.titleId, cell.focusIcon, cell.normalIcon, kGridCover, main_nav_bg2,
                                       main_nav_nbg2, cell.kind));
    }
    return menu;
}
