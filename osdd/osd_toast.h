#pragma once
#include <cstddef>
#include <cstdint>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

// One toast as the toast file describes it, and its slot in the daemon.
constexpr size_t kToastIdSize = 64;
constexpr size_t kToastMessageSize = 1024;
constexpr size_t kToastPathSize = 260;
constexpr int kToastSlots = 16;
constexpr int kToastDefaultFontSize = 32;
// Beyond this a toast's text could not fit the 720-pixel-high screen anyway,
// and the font engine's glyph cache would grow with it.
constexpr int kToastMaxFontSize = 160;

enum ToastKind {
    TOAST_NONE = 0,
    TOAST_INFO,
    TOAST_ERROR,
    TOAST_WARNING,
    TOAST_SUCCESS,
    TOAST_VOLUME,
    TOAST_BACKLIGHT,
    TOAST_BATTERY_LOW,
    TOAST_CHARGER_ON,
    TOAST_CHARGER_OFF,
    TOAST_KIND_COUNT
};

struct OsdToast {
    char id[kToastIdSize];
    int kind;
    int x, y, width, height;
    int sizeClass;  // 0..3 a theme background, 4 none
    int remaining;  // milliseconds
    char message[kToastMessageSize];
    char bg[kToastPathSize];
    char icon[kToastPathSize];
    char font[kToastPathSize];
    int fontSize;
    uint32_t fontColor; // ARGB, 0 for opaque white
    uint64_t start;     // microseconds
    SDL_Surface *sdlBg;
    SDL_Surface *sdlIcon;
    TTF_Font *sdlFont;
    SDL_Surface *sdlText; // the message as far as its box shows it, rendered once when added
};

// The toast the JSON text describes. false when the text is no JSON object
// or the toast is refused (no message, no duration, a box of 7 pixels or
// less); toast is then unspecified. Resources are not loaded here.
bool osd_msg_parse_toast(const char *text, size_t length, OsdToast *toast);
// The kind of a "type" text, 0 for any other text.
int osd_msg_kind(const char *type);
// The theme icon of a kind, null for kind 0.
const char *osd_msg_kind_icon(int kind);
