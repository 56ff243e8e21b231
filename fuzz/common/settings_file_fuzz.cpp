// The settings file /mnt/UDISK/system.json as any program loads it, then the
// round trips of both saves: the full save read back and saved again gives
// the same text, and the one-member save of the volume or backlight reads
// back as the value written, whatever else the file held. The loads keep the
// colour levels without writing them to the display: the device files are
// the programs' side effect, not the file's reading.
#include "fuzz_check.h"

#include "common/localized_json.h"
#include "common/settings_store.h"

#include <cstdint>
#include <cstdlib>

namespace {
int sSlots[kVarcellSlotCount];
ShmInfo sShm{-1, sSlots};

void resetState()
{
    setSystemLanguage("en.lang");
    loadSystemStateText(&sShm, nullptr, nullptr, SETTINGS_COLOURS_KEPT);
}

void expectSlotsInRange()
{
    struct Range {
        int slot, max;
    };
    static const Range kRanges[] = {{SLOT_VOLUME, 20},      {SLOT_KEYMAP, 1},       {SLOT_MUTE, 1},
                                    {SLOT_BGM_VOLUME, 20},  {SLOT_BRIGHTNESS, 10},  {SLOT_RUMBLE_LEVEL, 5},
                                    {SLOT_NETPLAY, 1},      {SLOT_LED_SWITCH, 1},   {SLOT_CONFIRM_SWAP, 1}};
    for (const Range &range : kRanges) {
        int v = GetKeyShm(&sShm, range.slot);
        fuzzExpect(v >= 0 && v <= range.max, "a loaded slot stays within its range");
    }
    fuzzExpect(GetKeyShm(&sShm, SLOT_CPUFREQ) >= 0, "the processor setting is never negative");
}

// Loads text after the defaults and returns what the full save writes.
std::string loadAndSave(const char *text, int *rc)
{
    resetState();
    char *theme = nullptr;
    *rc = loadSystemStateText(&sShm, text, &theme, SETTINGS_COLOURS_KEPT);
    std::string saved = systemStateText(&sShm, theme);
    free(theme);
    return saved;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text = fuzzText(data, size);
    int rc;
    std::string first = loadAndSave(text.c_str(), &rc);
    expectSlotsInRange();
    fuzzExpect(!first.empty(), "the full save always has a text");

    int again;
    std::string second = loadAndSave(first.c_str(), &again);
    fuzzExpect(again == 0, "the full save's text loads");
    fuzzExpect(first == second, "the full save's text reads back as itself");

    // One member per input, picked by the input's size, so both are written
    // over the run without doubling each input's work.
    struct Member {
        const char *name;
        int slot, max;
    };
    static const Member kMembers[] = {{"vol", SLOT_VOLUME, 20}, {"brightness", SLOT_BRIGHTNESS, 10}};
    const Member &member = kMembers[size % 2];
    int value = static_cast<int>(size / 2 % (member.max + 1));
    std::string updated;
    int keyRc = systemStateKeyText(text.c_str(), member.name, value, &updated);
    fuzzExpect((keyRc == 0) == (rc == 0), "the one-member save takes exactly the files the load takes");
    if (keyRc == 0) {
        // The load always sets both slots, so no reset is needed first.
        fuzzExpect(loadSystemStateText(&sShm, updated.c_str(), nullptr, SETTINGS_COLOURS_KEPT) == 0,
                   "the one-member save's text loads");
        fuzzExpect(GetKeyShm(&sShm, member.slot) == value, "the member written is the member read");
    }
    return 0;
}
