// Prints or sets the shared setting slots, for people and tests poking at a
// running system:
//   varcell              print all twenty slots, "N=value" a line
//   varcell N            print slot N
//   varcell N=VALUE...   set slots
#include "platform/varcell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {
bool parseInt(const char *text, int *value)
{
    char *end = nullptr;
    long v = strtol(text, &end, 10);
    if (!*text || *end)
        return false;
    *value = static_cast<int>(v);
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    ShmInfo shm;
    if (InitKeyShm(&shm) != 0) {
        fprintf(stderr, "varcell: cannot attach the setting slots\n");
        return 1;
    }
    if (argc == 1) {
        for (int i = 0; i < kVarcellSlotCount; ++i)
            printf("%d=%d\n", i, GetKeyShm(&shm, i));
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        const char *eq = strchr(argv[i], '=');
        int slot, value;
        if (!eq) {
            if (!parseInt(argv[i], &slot) || slot < 0 || slot >= kVarcellSlotCount) {
                fprintf(stderr, "varcell: bad slot '%s'\n", argv[i]);
                return 2;
            }
            printf("%d\n", GetKeyShm(&shm, slot));
            continue;
        }
        std::string_view name(argv[i], eq - argv[i]);
        char slotText[16];
        snprintf(slotText, sizeof slotText, "%.*s", static_cast<int>(name.size()), name.data());
        if (!parseInt(slotText, &slot) || !parseInt(eq + 1, &value) || SetKeyShm(&shm, slot, value) != 0) {
            fprintf(stderr, "varcell: bad assignment '%s'\n", argv[i]);
            return 2;
        }
    }
    return 0;
}
