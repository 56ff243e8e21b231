#pragma once
// The files of the quick menu's music widget: its package (written by the
// image, read here), and what melodyd shares with the overlay daemon and the
// menu while it draws the widget.

#define WIDGET_PACKAGE_FOLDER "/usr/orvani/osd/widgets/app_music/"
#define WIDGET_CONFIG_FILE WIDGET_PACKAGE_FOLDER "config.json"
#define WIDGET_SKIN_FOLDER WIDGET_PACKAGE_FOLDER "skin/"
#define WIDGET_DEFAULT_PICTURE WIDGET_PACKAGE_FOLDER "music_default.png"

#define WIDGET_DEFAULT_CANVAS "/tmp/orvani_music/vfb_osd"
#define WIDGET_THEME_FILE "/tmp/orvani_music/theme_file"
#define WIDGET_FONT_FILE "/usr/orvani/res/full.ttf"

// Present: the next filled frame is also saved as a picture, then removed.
#define WIDGET_DUMP_FLAG "/tmp/dump_widget_surface"
#define WIDGET_DUMP_DRAWN "/tmp/widget_surface.bmp"
#define WIDGET_DUMP_DISABLED "/tmp/disabled_surface.bmp"
