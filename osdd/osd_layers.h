#pragma once
#include <cstdint>

// The overlay's display layers: four 4 MiB regions of the frame buffer (two
// portrait layer buffers and two landscape canvases), the layer
// configuration on /dev/disp, and the two fade threads.

constexpr uint64_t kRegionBase = 7372800; // two full 720x1280 ARGB screens
constexpr uint64_t kRegionSize = 4194304;
constexpr int kRegionCount = 4;
constexpr int kRegionMenuLayer = 0;
constexpr int kRegionMsgLayer = 1;
constexpr int kRegionMenuCanvas = 2;
constexpr int kRegionMsgCanvas = 3;

constexpr int kMenuLayer = 8;  // channel 2, layer 0
constexpr int kMsgLayer = 12;  // channel 3, layer 0
constexpr int kCanvasWidth = 1280;
constexpr int kCanvasHeight = 720;
constexpr int kCanvasPitch = kCanvasWidth * 4;
constexpr int kPanelWidth = 720;
constexpr int kPanelHeight = 1280;

struct OsdCanvas {
    void *pixels;      // mapped address, null without frame-buffer memory
    uint64_t physical; // the same memory for the G2D engine
};

// Maps the frame buffer, configures the layers, clears the layer buffers and
// starts the fade threads. 0 on success, -1 when the overlay has no memory
// (it then shows nothing, but the daemon keeps running).
int orvani_osd_init_layers();
void orvani_init_layer(uint64_t physicalBase, void *mappedBase);
void disp2_ui_transparent(int flag, int zorder);
// The region's mapped address, or null for a region outside 0..3 or
// without memory.
void *orvani_set_hlayer(int region, int layerNumber, int width, int height, int zorder, int alphaMode);
void orvani_show_hlayer(int layerNumber, int alpha, int x, int y, int width, int height);
void orvani_osd_show_osd(int show, int milliseconds);
void orvani_osd_show_msg(int show, int milliseconds);
bool orvani_osd_is_actived();
// The toast layer's current alpha is above 0.
bool orvani_osd_is_msg_layer_shown();

// The canvases over regions 2 and 3, and the layer buffers of regions 0, 1.
OsdCanvas osd_region(int region);

int og2d_init();
int og2d_rotate_90_argb8888(uint64_t source, uint64_t target, int width, int height);
