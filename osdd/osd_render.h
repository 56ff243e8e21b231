#pragma once
// The quick menu's drawing: theme images, the static background canvas with
// the widget blocks, and the quick-menu canvas redrawn on every visible pass.

// Creates the quick-menu canvas over its frame-buffer region and the
// background canvas in memory; false without frame-buffer memory.
bool osd_ui_init_canvases();
void osd_ui_load_theme(const char *theme);
void osd_ui_release_theme();
void osd_ui_load_widget_res();
void osd_compose_bg();
void osd_render();
// Rotates the quick-menu canvas into its layer buffer.
void osd_ui_flip();
bool osd_ui_has_canvas();
