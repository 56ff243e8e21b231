#pragma once
// The icon lists of the home tabs and of the emulator grid page: the three
// menu styles (setting slot 9) and the cells built from the catalogue.
#include "deskui/library/model/emu_item.h"
#include "deskui/shell/icon_menu.h"
#include "deskui/shell/icon_menu_item.h"

#include <string>
#include <vector>

// Slot 9 values.
constexpr int kMenuStyleStrip = 0;
constexpr int kMenuStyleGrid = 1;
constexpr int kMenuStyleSmallGrid = 2;
constexpr int kMenuStyleCount = 3;

// Where an icon menu's cells lie and how they show.
struct CellGrid {
    int left, top;
    int cellW, cellH;
    int gapX, gapY;
    bool labelsUnderCells;
    bool coverAlways; // the cover picture even over a cell with an icon
};
void placeCells(IconMenu *menu, const CellGrid &grid);

// A cell titled by a UI string (a home tab, a settings page), standing for
// no catalogue entry.
IconMenuItem *newTitledCell(int titleId, const char *focusIcon, const char *normalIcon, const char *cover,
                            OrvaniSurface *focusCellBg, OrvaniSurface *normalCellBg, int kind);

// A one-row strip (style 0), the 2 x 4 grid (style 1) or the 5 x 10 grid
// (style 2), with wrap off.
IconMenu *newTabIconMenu(int style);
// The 2 x 4 grid geometry of style 1 on an existing grid.
void applyLargeGridGeometry(IconMenu *menu);

// "%d Game" / "%d Games" of an emulator's game count; empty below 1.
std::string emu_gen_sublabel(void *emu);

// The cells of the Games tab (kind 23) or of the Apps and Ports tabs (kind
// 3 or 47). Only entries shown (their visibility flag set) get a cell unless
// all is true (edit mode); the catalogue index of each cell is appended to
// indexMap when given.
void addEmuCells(IconMenu *menu, EmuList &list, int style, bool all, std::vector<int> *indexMap);
void addAppCells(IconMenu *menu, AppList &list, int kind, int style, bool all, std::vector<int> *indexMap);
// The Bests tab: a strip of three over the shown best-of emulators.
IconMenu *newBestsStrip(EmuList &list, std::vector<int> *indexMap);
// The Settings tab's icon page.
IconMenu *newSettingsIconPage();
