/*
 * Turns key events into a held count, published to a file, and into a request for the overlay. The
 * combination name is trimmed, parsed into four codes and stored under a lock, because loading and
 * tracking run on different threads. Each tracked event updates the key table; the tracker arms
 * when the combination is down and sends the request once the count falls to zero. The lock covers
 * the codes alone: held flags, press times, the armed flag and the published count rely on staying
 * with one thread.
 */
#include "key_combo.h"

#include "clock.h"
#include "commands.h"

#include "common/file_helpers.h"
#include "common/logger.h"
#include "common/process_lookup.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

namespace {
constexpr int kComboKeys = 4;
constexpr int kPressHistory = 4;
constexpr long kDoublePressMs = 600;
constexpr size_t kComboTextMax = 127;
constexpr size_t kKeyNameMax = 31;

struct KeyState {
    int code;
    const char *name;
    int held;
    long pressedAt[kPressHistory]; // newest first
};

// Codes and names are not written after start, so the loading thread can look names up here while
// the tracking thread changes held flags and press times.
KeyState sKeys[] = {
    {316, "MENU", 0, {}},  {314, "SELECT", 0, {}}, {315, "START", 0, {}}, {305, "A", 0, {}},
    {304, "B", 0, {}},     {308, "X", 0, {}},      {307, "Y", 0, {}},     {312, "L2", 0, {}},
    {313, "R2", 0, {}},    {310, "L", 0, {}},      {311, "R", 0, {}},
};

std::mutex sComboLock;
int sCombo[kComboKeys] = {};
bool sArmed = false;
int sPublishedCount = 0;

KeyState *keyOf(int code)
{
    for (KeyState &key : sKeys)
        if (key.code == code)
            return &key;
    return nullptr;
}

int heldCount()
{
    int count = 0;
    for (const KeyState &key : sKeys)
        if (key.held)
            ++count;
    return count;
}

// The codes of a combination name such as "MENU+SELECT"; false (all 0) when
// any part is not a key of the table, so "OFF" or a damaged file makes no
// combination rather than a shorter one.
bool parseCombo(const char *text, int codes[kComboKeys])
{
    for (int i = 0; i < kComboKeys; ++i)
        codes[i] = 0;
    int taken = 0;
    const char *part = text;
    for (;;) {
        const char *plus = strchr(part, '+');
        size_t length = plus ? static_cast<size_t>(plus - part) : strlen(part);
        // A fifth part, an empty part as in "MENU+", or a name too long for the buffer ends the
        // parse as a failure. "L+R" goes round twice and leaves 310, 311, 0, 0.
        if (taken == kComboKeys || length == 0 || length > kKeyNameMax)
            break;
        char name[kKeyNameMax + 1];
        memcpy(name, part, length);
        name[length] = '\0';
        int code = key_code_by_name(name);
        if (code == 0)
            break;
        codes[taken++] = code;
        if (!plus)
            return true;
        part = plus + 1;
    }
    for (int i = 0; i < kComboKeys; ++i)
        codes[i] = 0;
    return false;
}

void readComboText(char *text, size_t size)
{
    text[0] = '\0';
    FILE *fp = fopen(HOTKEY_FILE, "re");
    if (!fp)
        return;
    char raw[kComboTextMax];
    size_t n = fread(raw, 1, sizeof raw, fp);
    fclose(fp);
    hotkey_combo_text(raw, n, text, size);
}

bool doublePressTooSlow(const int combo[kComboKeys])
{
    // Timing matters only when the first two names are the same key. For "MENU+MENU", presses at
    // 1000 and 1500 ms are 500 apart and pass; at 1000 and 1700 the gap of 700 is over 600 and
    // fails. A third equal name puts the same limit on the gap before that.
    if (combo[0] != combo[1])
        return false;
    const KeyState *key = keyOf(combo[0]);
    if (!key)
        return false;
    if (key->pressedAt[0] - key->pressedAt[1] > kDoublePressMs)
        return true;
    return combo[2] == combo[1] && key->pressedAt[1] - key->pressedAt[2] > kDoublePressMs;
}
} // namespace

void hotkey_combo_text(const char *data, size_t size, char *text, size_t textSize)
{
    size_t n = size < textSize - 1 ? size : textSize - 1;
    memcpy(text, data, n);
    text[n] = '\0';
    // A NUL byte ends the name, as it would for any reader of the file.
    n = strlen(text);
    // deskui writes the name without a line end; an editor or echo adds one.
    while (n > 0 && isspace(static_cast<unsigned char>(text[n - 1])))
        text[--n] = '\0';
    size_t lead = 0;
    while (isspace(static_cast<unsigned char>(text[lead])))
        ++lead;
    // The extra byte carries the terminator along, and memmove is needed because the ranges
    // overlap. " A" has n 2 and lead 1, so two bytes move: the letter and the NUL.
    memmove(text, text + lead, n - lead + 1);
}

bool hotkey_combo_parse(const char *text, int codes[4])
{
    return parseCombo(text, codes);
}

int key_code_by_name(const char *name)
{
    for (const KeyState &key : sKeys)
        if (strcmp(key.name, name) == 0)
            return key.code;
    return 0;
}

void load_hotkey_combo()
{
    // Read every second: only a change of the text is parsed and logged.
    static char lastText[kComboTextMax + 1];
    char text[kComboTextMax + 1];
    readComboText(text, sizeof text);
    if (strcmp(text, lastText) == 0)
        return;
    memcpy(lastText, text, sizeof text);
    int codes[kComboKeys] = {};
    if (text[0] != '\0' && !parseCombo(text, codes) && strcmp(text, "OFF") != 0)
        oprintf("unknown key combination \"%s\"\n", text);
    oprintf("key combination \"%s\": %d %d %d %d\n", text, codes[0], codes[1], codes[2], codes[3]);
    // Parsing and logging are finished before the lock is taken, and all four codes are replaced
    // under it, so the tracker cannot see a mix of two combinations.
    std::lock_guard<std::mutex> lock(sComboLock);
    memcpy(sCombo, codes, sizeof codes);
}

void update_key_pressed_count(int count)
{
    if (count == sPublishedCount)
        return;
    if (count == 0) {
        flag_remove(KEY_PRESSED_COUNT_FILE);
        sPublishedCount = 0;
        return;
    }
    char text[16];
    int length = snprintf(text, sizeof text, "%d\n", count);
    mkdir("/tmp/orvani_osd", 0755);
    // The count is remembered only after a successful write, so a failed one is tried again on the
    // next call.
    if (writeFileAtomic(KEY_PRESSED_COUNT_FILE, text, static_cast<size_t>(length), false) == 0)
        sPublishedCount = count;
}

void request_osd_show()
{
    if (check_process_exist("orvani_osdd", 1, 0) <= 0)
        return;
    oprintf("show orvani_osdd\n");
    flag_create(SHOW_OSD_FILE);
}

void track_key_state(int code, int value)
{
    if (KeyState *key = keyOf(code)) {
        key->held = value;
        if (value) {
            memmove(&key->pressedAt[1], &key->pressedAt[0], sizeof(long) * (kPressHistory - 1));
            key->pressedAt[0] = clock_now_ms();
        }
    }
    int count = heldCount();
    update_key_pressed_count(count);

    int combo[kComboKeys];
    {
        std::lock_guard<std::mutex> lock(sComboLock);
        memcpy(combo, sCombo, sizeof combo);
    }
    if (combo[0] <= 0)
        return;
    // Once armed, letting go of one key of several does not fire: the request waits until no key
    // of the table is held, including keys outside the combination.
    if (sArmed) {
        if (count > 0)
            return;
        request_osd_show();
        for (KeyState &key : sKeys)
            key.held = 0;
        sArmed = false;
        return;
    }
    // Unused places hold 0, which no table row has, so keyOf gives null and they are skipped.
    // Extra held keys do not prevent arming.
    for (int wanted : combo) {
        const KeyState *key = keyOf(wanted);
        if (key && !key->held)
            return;
    }
    if (doublePressTooSlow(combo))
        return;
    sArmed = true;
}

void combo_forget_key(int code)
{
    KeyState *key = keyOf(code);
    if (!key)
        return;
    key->held = 0;
    int count = heldCount();
    update_key_pressed_count(count);
    // Disarming here keeps a later event from seeing the armed flag with a zero count and asking
    // for the overlay.
    if (count == 0)
        sArmed = false;
}

void combo_clear_held()
{
    for (KeyState &key : sKeys)
        key.held = 0;
    sArmed = false;
    update_key_pressed_count(0);
}
