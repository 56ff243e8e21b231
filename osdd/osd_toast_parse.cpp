/*
 * Turns the JSON text of a toast into an OsdToast whose values are bounded for the drawing code.
 * osd_msg_parse_toast zeroes the toast, copies the strings, lays numbers over defaults and judges
 * the result only at the end. The kKinds table serves both the type lookup and the icon names.
 * Nothing is kept between calls.
 */
#include "osd_toast.h"

#include "common/logger.h"

#include <cjson/cJSON.h>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
struct KindName {
    const char *type;
    const char *icon;
};
// The row number is the ToastKind, so the order must follow the enum. A kind without a row would
// leave a null type for osd_msg_kind to compare.
const KindName kKinds[TOAST_KIND_COUNT] = {
    {"", nullptr},
    {"info", "icon_info.png"},
    {"error", "icon_fail.png"},
    {"warning", "icon_alert.png"},
    {"success", "icon_success.png"},
    {"volume", "icon_volume.png"},
    {"backlight", "icon_backlight.png"},
    {"batterylow", "icon_battery_low.png"},
    {"chargeron", "icon_charger_on.png"},
    {"chargeroff", "icon_charger_off.png"},
};

// Coordinates far beyond the canvas only push a toast out of sight; bounding
// them keeps the layout arithmetic clear of overflow.
constexpr double kCoordinateLimit = 1 << 16;

// cJSON's object lookup ignores letter case, as the toast format wants.
const char *stringMember(const cJSON *object, const char *name)
{
    const cJSON *item = cJSON_GetObjectItem(object, name);
    // The text belongs to the JSON tree and is gone after cJSON_Delete, so callers copy it.
    return cJSON_IsString(item) && item->valuestring ? item->valuestring : nullptr;
}

// Leaves value untouched when the member is missing or no number, so the caller's default stands.
bool numberMember(const cJSON *object, const char *name, double low, double high, int *value)
{
    const cJSON *item = cJSON_GetObjectItem(object, name);
    if (!cJSON_IsNumber(item) || std::isnan(item->valuedouble))
        return false;
    double v = item->valuedouble;
    // Bounded before the cast, since converting a double outside int's range is undefined. NaN
    // would pass both comparisons, hence the test above.
    v = v < low ? low : v > high ? high : v;
    *value = int(v);
    return true;
}

// Ends a UTF-8 text within capacity - 1 bytes without splitting a character.
void copyText(char *target, size_t capacity, const char *text)
{
    size_t n = strlen(text);
    if (n > capacity - 1) {
        n = capacity - 1;
        // text[n] is the first byte left out. With 63 bytes of room and a three-byte character
        // starting at byte 62, n steps back from 63 to 62 and the whole character is dropped.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    memcpy(target, text, n);
    target[n] = '\0';
}

// A cut path would name another file: one that is too long is left out.
void copyPath(char *target, const char *text, const char *member)
{
    if (strlen(text) >= kToastPathSize) {
        oprintf("toast %s path too long, ignored\n", member);
        target[0] = '\0';
        return;
    }
    memcpy(target, text, strlen(text) + 1);
}

uint32_t parseColour(const char *text)
{
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text += 2;
    char *end = nullptr;
    unsigned long long value = strtoull(text, &end, 16);
    // Text without leading hex digits, such as "#fff", or a value over 32 bits gives 0, which is
    // drawn as opaque white.
    if (end == text || value > 0xFFFFFFFFull)
        return 0;
    return uint32_t(value);
}
} // namespace

int osd_msg_kind(const char *type)
{
    if (!type)
        return TOAST_NONE;
    // Unlike member names, the type must match in letter case: "Info" gives 0.
    for (int kind = 1; kind < TOAST_KIND_COUNT; ++kind)
        if (strcmp(type, kKinds[kind].type) == 0)
            return kind;
    return TOAST_NONE;
}

const char *osd_msg_kind_icon(int kind)
{
    return kind > 0 && kind < TOAST_KIND_COUNT ? kKinds[kind].icon : nullptr;
}

bool osd_msg_parse_toast(const char *text, size_t length, OsdToast *toast)
{
    if (!text || !toast)
        return false;
    cJSON *root = cJSON_ParseWithLength(text, length);
    if (!cJSON_IsObject(root)) {
        // root is null after a syntax error, which both cJSON calls accept.
        cJSON_Delete(root);
        return false;
    }
    memset(toast, 0, sizeof *toast);
    const char *value;
    if ((value = stringMember(root, "type")) && strlen(value) <= 31)
        toast->kind = osd_msg_kind(value);
    if ((value = stringMember(root, "id")))
        copyText(toast->id, sizeof toast->id, value);
    if ((value = stringMember(root, "message")))
        copyText(toast->message, sizeof toast->message, value);
    if ((value = stringMember(root, "bg")))
        copyPath(toast->bg, value, "bg");
    if ((value = stringMember(root, "icon")))
        copyPath(toast->icon, value, "icon");
    if ((value = stringMember(root, "font")))
        copyPath(toast->font, value, "font");
    if ((value = stringMember(root, "fontcolor")))
        toast->fontColor = parseColour(value);

    int sizeClass = 0;
    numberMember(root, "size", INT_MIN, INT_MAX, &sizeClass);
    toast->sizeClass = sizeClass >= 0 && sizeClass <= 4 ? sizeClass : 0;
    // A missing duration stays 0 from the memset and gets the toast refused below.
    numberMember(root, "duration", INT_MIN, INT_MAX, &toast->remaining);
    int fontSize = 0;
    numberMember(root, "fontsize", INT_MIN, INT_MAX, &fontSize);
    // 4 becomes 32 and 200 becomes 160.
    toast->fontSize = fontSize < 6 ? kToastDefaultFontSize : fontSize > kToastMaxFontSize ? kToastMaxFontSize : fontSize;
    // The default box ends at 980 + 300 = 1280, the canvas's right edge.
    toast->x = 980;
    toast->y = 100;
    toast->width = 300;
    toast->height = 80;
    numberMember(root, "x", -kCoordinateLimit, kCoordinateLimit, &toast->x);
    numberMember(root, "y", -kCoordinateLimit, kCoordinateLimit, &toast->y);
    // Negative sizes are kept, not raised, so that the final check can refuse them.
    numberMember(root, "w", INT_MIN, kCoordinateLimit, &toast->width);
    numberMember(root, "h", INT_MIN, kCoordinateLimit, &toast->height);
    cJSON_Delete(root);
    // Stricter than the drawing code, which also accepts a toast with only a picture.
    return toast->width > 7 && toast->height > 7 && toast->remaining > 0 && toast->message[0] != '\0';
}
