/*
 * Loads the widget packages, selects those the layout file names, places them on the grid and
 * moves the focus among them. osd_layout_load fills g_osd_widgets and points g_osd_widgets_show
 * into it in the order of the layout file. osd_layout_relayout must follow: it gives the shown
 * widgets their cells and rectangles and records them in s_grid_exist. osd_layout_move then reads
 * that grid to find the neighbour of the focused widget.
 */
#include "osd_layout.h"
#include "osd_files.h"

#include "common/logger.h"
#include "common/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

OsdWidget g_osd_widgets[kMaxWidgets];
int g_osd_widget_count = 0;
// Points into g_osd_widgets and owns nothing. The order matters: it decides who is placed first,
// and grid cells hold indexes into this array.
OsdWidget *g_osd_widgets_show[kMaxWidgets];
int g_osd_show_count = 0;
// Per cell the index into g_osd_widgets_show of the widget covering it, or -1 when free. A widget
// of 2 x 2 cells has its index in all four.
int s_grid_exist[kGridCells];
// The first cell of the focused widget. It is 0 as well when nothing has the focus, so
// g_widget_focus has to be checked too.
int g_osd_focus = 0;
OsdWidget *g_widget_focus = nullptr;
OsdWidget *g_widget_active = nullptr;

namespace {
void osd_layout_enum_package()
{
    std::string root = std::string(OSD_HOME) + "widgets";
    static char names[kMaxPackageFolders][kDirNameSize];
    int count = listDirDirs(root.c_str(), names, kMaxPackageFolders);
    for (int i = 0; i < count && g_osd_widget_count < kMaxWidgets; ++i) {
        oprintf("osd_layout_enum_package[%d]:%s\n", i, names[i]);
        std::string folder = root + "/" + names[i];
        std::string config = folder + "/config.json";
        if (!fileExist(config.c_str()))
            continue;
        char text[3072];
        int length = fileToMem(config.c_str(), text, sizeof text);
        // The text is parsed straight into the next free entry, and the count goes up only on
        // success, so the entry of a rejected package is used again for the next folder.
        OsdWidget *widget = &g_osd_widgets[g_osd_widget_count];
        if (length <= 0 || !osd_widget_parse_config(text, size_t(length), widget))
            continue;
        snprintf(widget->folder, sizeof widget->folder, "%s", folder.c_str());
        ++g_osd_widget_count;
    }
}

void osd_layout_parse_osdlayout_config()
{
    char text[3072];
    int length = fileToMem(OSD_LAYOUT_FILE, text, sizeof text);
    static char names[kMaxWidgets][64];
    const char *problem = nullptr;
    int count = 0;
    struct stat st;
    if (stat(OSD_LAYOUT_FILE, &st) != 0)
        problem = strerror(errno);
    else if (!S_ISREG(st.st_mode))
        problem = "no regular file";
    else if (length <= 0)
        problem = "empty or unreadable";
    else
        count = osd_layout_parse_names(text, size_t(length), names, kMaxWidgets, &problem);
    // Without it the quick menu opens empty: say why.
    if (problem)
        oprintf("layout %s: %s%s, no widget shown\n", OSD_LAYOUT_FILE, problem,
                length >= int(sizeof text) - 1 ? " (only its first 3071 bytes are read)" : "");
    // A name without a package is only logged, and the others are still shown. If two packages
    // share a name, the one loaded first is taken.
    for (int i = 0; i < count; ++i) {
        OsdWidget *found = nullptr;
        for (int w = 0; w < g_osd_widget_count && !found; ++w)
            if (strcmp(g_osd_widgets[w].package, names[i]) == 0)
                found = &g_osd_widgets[w];
        if (!found) {
            oprintf("\n!!!!!!! [%s] not found !!!!!!!\n\n", names[i]);
            continue;
        }
        int index = g_osd_show_count;
        g_osd_widgets_show[g_osd_show_count++] = found;
        oprintf("[%s] at [%d]:%s\n", names[i], index, found->folder);
        oprintf("====> widget show[%d]=%s [%s %dx%d]\n", index, found->package, osd_widget_type_name(found->type),
                found->gridWidth, found->gridHeight);
    }
}

// start is the cell of the widget's top left corner. The column test has to come before the cell
// loop, because a cell past the right edge would count as the first one of the next row.
bool fits(int start, int width, int height, int showIndex)
{
    int column = start % kGridColumns, row = start / kGridColumns;
    if (column + width > kGridColumns)
        return false;
    if (row + height > kGridRows) {
        if (height > 1)
            oprintf("check failed at %d, take[%d]=%d, out of gridCount %d, showidx %d\n", start, 1,
                    start + kGridColumns, kGridCells, showIndex);
        return false;
    }
    for (int dy = 0; dy < height; ++dy)
        for (int dx = 0; dx < width; ++dx)
            if (s_grid_exist[start + dy * kGridColumns + dx] != -1)
                return false;
    return true;
}

// First in the order of the layout file, which need not be the first on the grid. With nothing
// placed, the focus stays null.
void focusFirstPlaced()
{
    g_widget_focus = nullptr;
    g_osd_focus = 0;
    for (int i = 0; i < g_osd_show_count; ++i) {
        if (g_osd_widgets_show[i]->placed) {
            g_widget_focus = g_osd_widgets_show[i];
            g_osd_focus = g_widget_focus->start;
            return;
        }
    }
}
} // namespace

void osd_layout_load()
{
    memset(g_osd_widgets, 0, sizeof g_osd_widgets);
    // Zero is a valid cell and a valid descriptor, so after the memset both fields need -1 to mean
    // none.
    for (OsdWidget &w : g_osd_widgets) {
        w.start = -1;
        w.cmdFd = -1;
    }
    g_osd_widget_count = 0;
    g_osd_show_count = 0;
    // The packages come first, since the names in the layout file are looked up among them.
    osd_layout_enum_package();
    osd_layout_parse_osdlayout_config();
}

// Each widget, in layout order, takes the lowest start cell where it fits, so a small one listed
// later can fill a gap that a wider one had to leave.
void osd_layout_relayout()
{
    oprintf("osd_layout_relayout\n");
    for (int &cell : s_grid_exist)
        cell = -1;
    for (int i = 0; i < g_osd_show_count; ++i) {
        OsdWidget *w = g_osd_widgets_show[i];
        w->placed = false;
        w->start = -1;
        // A size outside 1..4 by 1..2 cells is not tried at all: the widget stays unplaced with
        // start -1.
        bool sized = w->gridWidth >= 1 && w->gridWidth <= 4 && w->gridHeight >= 1 && w->gridHeight <= 2;
        for (int start = 0; sized && start < kGridCells && !w->placed; ++start) {
            if (!fits(start, w->gridWidth, w->gridHeight, i))
                continue;
            for (int dy = 0; dy < w->gridHeight; ++dy)
                for (int dx = 0; dx < w->gridWidth; ++dx)
                    s_grid_exist[start + dy * kGridColumns + dx] = i;
            w->placed = true;
            w->start = start;
            int column = start % kGridColumns, row = start / kGridColumns;
            // The 20 taken off is the gap between neighbours: a one-cell widget in column 0 spans
            // x from 80 to kCellPitch + 60, and column 1 begins at kCellPitch + 80.
            w->rect = WidgetRect{column * kCellPitch + 80, row * kCellPitch + 90, w->gridWidth * kCellPitch - 20,
                                 w->gridHeight * kCellPitch - 20};
            oprintf("insert:slot=%d\t [%d, %d, %d, %d] \t %s\n", start, w->rect.x, w->rect.y, w->rect.w, w->rect.h,
                    w->package);
        }
        if (!w->placed)
            oprintf("skip:%s, slot=%d\n", w->package, w->start);
    }
    oprintf("================ dump layout ===============\n");
    for (int row = 0; row < kGridRows; ++row) {
        char line[128] = "";
        for (int column = 0; column < kGridColumns; ++column) {
            char cell[16];
            snprintf(cell, sizeof cell, "%d\t", s_grid_exist[row * kGridColumns + column]);
            strncat(line, cell, sizeof line - strlen(line) - 1);
        }
        oprintf("%s\n", line);
    }
    // The first widget that has a place, not merely the first listed: one
    // that did not fit could never take a command.
    focusFirstPlaced();
}

// Steps from the focused widget's top left cell, by its own size when going down or right: from a
// widget two cells wide at column 1, right leads to column 3. Without a placed focus the command
// only sets one.
void osd_layout_move(int direction)
{
    oprintf("g_osd_focus=%d, g_widget_active = %p\n", g_osd_focus, (void *)g_widget_active);
    if (g_osd_focus < 0 || g_osd_focus >= kGridCells || !g_widget_focus || !g_widget_focus->placed) {
        focusFirstPlaced();
        return;
    }
    int start = g_widget_focus->start;
    int column = start % kGridColumns, row = start / kGridColumns;
    oprintf("orig start=%d, col=%d, row=%d\n", start, column, row);
    switch (direction) {
    case 5: row -= 1; break;
    case 6: row += g_widget_focus->gridHeight; break;
    case 7: column -= 1; break;
    case 8: column += g_widget_focus->gridWidth; break;
    default: return;
    }
    // Past an edge the move wraps round within the same column or row.
    if (row < 0)
        row = kGridRows - 1;
    if (row > kGridRows - 1)
        row = 0;
    if (column < 0)
        column = kGridColumns - 1;
    if (column > kGridColumns - 1)
        column = 0;
    int target = row * kGridColumns + column;
    int show = s_grid_exist[target];
    oprintf("move start=%d, col=%d, row=%d, show[%d]\n", target, column, row, show);
    // The search ends at this one cell: if it is free, the focus stays where it was.
    if (show < 0)
        return;
    g_widget_focus = g_osd_widgets_show[show];
    g_osd_focus = g_widget_focus->start;
}

// Only moves the pointer and tells the widget nothing, so callers send "enable" or "disable"
// themselves. Turning it on without a focus leaves no widget active.
void osd_layout_change_activation(bool on)
{
    g_widget_active = on ? g_widget_focus : nullptr;
}
