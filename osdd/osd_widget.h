#pragma once
#include <cstddef>
#include <cstdint>

struct SDL_Surface;

// The quick menu's widgets: one per package folder with a config.json, shown
// in the order of the layout file on a grid of 8 columns and 4 rows.

enum WidgetType { WIDGET_NONE = 0, WIDGET_TOGGLE = 1, WIDGET_SLIDER = 2, WIDGET_STATIC = 3, WIDGET_APP = 4 };

constexpr int kMaxWidgets = 64;
constexpr int kMaxPackageFolders = 100;
constexpr int kGridColumns = 8;
constexpr int kGridRows = 4;
constexpr int kGridCells = kGridColumns * kGridRows;
constexpr int kCellPitch = 140;
// An app widget's canvas is a shared file; larger ones are refused.
constexpr uint64_t kMaxCanvasBytes = 1048576;

// A package program run without waiting for it, in a process group of its
// own so that ending it ends what it started.
struct WidgetRun {
    int pid;          // 0 when none runs
    uint64_t startMs; // on the monotonic clock
};

// The runs of a widget's launch program that a key asks for.
enum WidgetPress {
    PRESS_NONE = 0,
    PRESS_TOGGLE,      // OK on a toggle: "toggle"
    PRESS_SLIDER_DOWN, // left on the active slider: "0"
    PRESS_SLIDER_UP,   // right on the active slider: "1"
    PRESS_STATIC,      // OK on a static widget: no argument
};

struct WidgetRect {
    int x, y, w, h;
};

struct OsdWidget {
    bool placed;
    int type;
    int start; // first covered cell, -1 when not placed
    int gridWidth, gridHeight;
    WidgetRect rect;
    char package[64];
    char folder[520];
    char icon0[64];
    char icon1[64];
    char launch[128];
    char update[128];
    char status[128];
    char cmd[128];
    char canvasv[64];
    char value[32];
    int canvasWidth, canvasHeight, canvasBpp;
    void *canvasMap;
    size_t canvasBytes;
    SDL_Surface *canvas;
    SDL_Surface *image0;
    SDL_Surface *image1;
    int cmdFd;
    WidgetRun updateRun;
    WidgetRun pressRun;      // the launch program run by a key
    int pressKind;           // what the key asked (WidgetPress), or PRESS_NONE
    uint64_t pressReadAtMs;  // when to read the value after it, 0 when not due
    int pressNext;           // a key that came while it ran, started after it
};

// A package's config.json: true when it describes a widget of a known type
// with a package name (strings cut to their fields, numbers 0 when missing).
bool osd_widget_parse_config(const char *text, size_t length, OsdWidget *widget);
// The package names of the layout file's "widgetlist", in order, at most
// capacity; the count, 0 for a text that is no layout. When problem is given
// it is set to why the text is no layout, or to null.
int osd_layout_parse_names(const char *text, size_t length, char (*names)[64], int capacity,
                           const char **problem = nullptr);
const char *osd_widget_type_name(int type);
// A program name of a package ("launch", "update") that may run: not empty,
// no "/" (it lives in the package folder) and not "." or "..".
bool osd_widget_program_name_ok(const char *name);
