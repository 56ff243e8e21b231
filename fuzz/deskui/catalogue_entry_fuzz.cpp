// One folder's config.json as the catalogue takes it, as an emulator and as
// an app or port. An item it builds has its paths resolved: none of them is
// left relative to a folder the menu does not run in.
#include "fuzz_check.h"

#include "deskui/library/model/catalogue.h"

#include <cjson/cJSON.h>
#include <cstdint>

namespace {
bool resolved(const std::string &path)
{
    return path.empty() || path[0] == '/';
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzRequireSandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text = fuzzText(data, size);
    cJSON *object = cJSON_Parse(text.c_str());
    if (!cJSON_IsObject(object)) {
        cJSON_Delete(object);
        return 0;
    }
    EmuList emus;
    AppList apps;
    handleEmuItemList(emus, "/mnt/SDCARD/Emus", "FC", object);
    handleAppItemList(apps, "/mnt/SDCARD/Apps", "Tool", object);
    cJSON_Delete(object);
    for (const auto &emu : emus) {
        fuzzExpect(resolved(emu->rompath) && resolved(emu->imgpath) && resolved(emu->gamelist),
                   "an emulator's folders are full paths");
        for (const std::string &ext : emu->extlist)
            // An empty one would take every file for a game.
            fuzzExpect(!ext.empty() && ext[0] != '.', "extensions are kept without their point, never empty");
    }
    for (const auto &app : apps)
        fuzzExpect(resolved(app->icon) && resolved(app->icontop), "an app's pictures are full paths");
    return 0;
}
