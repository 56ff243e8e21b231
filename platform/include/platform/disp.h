#pragma once
#include <cstdint>

// Requests of the system-on-chip's display driver on /dev/disp. Every request
// takes an argument block of four 64-bit words: screen number, a value or the
// address of a record, a count, and 0.
enum DispRequest : unsigned long {
    DISP_LAYER_SET_CONFIG = 0x47,
    DISP_LAYER_GET_CONFIG = 0x48,
    DISP_LCD_SET_BRIGHTNESS = 0x102,
    DISP_LCD_GET_BRIGHTNESS = 0x103,
};

struct DispRect {
    int32_t x, y;
    uint32_t width, height;
};

struct DispRect64 {
    int64_t x, y, width, height;
};

struct DispSize {
    uint32_t width, height;
};

struct DispFrameBufferInfo {
    uint64_t addr[3];
    DispSize size[3];
    uint32_t align[3];
    int32_t format;
    int32_t color_space;
    uint64_t trd_right_addr[3];
    int32_t pre_multiply;
    DispRect64 crop;
    int32_t flags;
    int32_t scan;
};

struct DispLayerInfo {
    int32_t mode;
    uint8_t zorder;
    uint8_t alpha_mode;   // 0 per-pixel alpha, 1 global alpha, 2 both
    uint8_t alpha_value;
    DispRect screen_win;
    int32_t b_trd_out;
    int32_t out_trd_mode;
    union {
        uint32_t color;
        DispFrameBufferInfo fb;
    };
    uint32_t id;
};

struct DispLayerConfig {
    DispLayerInfo info;
    int32_t enable;
    uint32_t channel;
    uint32_t layer_id;
};

// Issues one request on an open display device. The result is the driver's:
// the current value for DISP_LCD_GET_BRIGHTNESS, 0 on success otherwise,
// -1 with errno set on failure.
int disp_request(int fd, unsigned long request, uint64_t args[4]);
