#pragma once
#include "osd_widget.h"

// The widget table, the layout's shown widgets, their placement on the grid
// and the focus.

#define OSD_HOME "/usr/orvani/osd/"
#define OSD_LAYOUT_FILE OSD_HOME "osdlayout.json"

extern OsdWidget g_osd_widgets[kMaxWidgets];
extern int g_osd_widget_count;
extern OsdWidget *g_osd_widgets_show[kMaxWidgets];
extern int g_osd_show_count;
extern int s_grid_exist[kGridCells];
extern int g_osd_focus;
extern OsdWidget *g_widget_focus;
extern OsdWidget *g_widget_active;

void osd_layout_load();
void osd_layout_relayout();
// Direction 5 up, 6 down, 7 left, 8 right.
void osd_layout_move(int direction);
void osd_layout_change_activation(bool on);
