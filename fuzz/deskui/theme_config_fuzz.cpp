// A theme's config.json as the theme list takes it: a theme it keeps has its
// folder and font sizes a 1280x720 screen can draw.
#include "fuzz_check.h"

#include "deskui/shell/theme.h"

#include <cjson/cJSON.h>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text = fuzzText(data, size);
    cJSON *config = cJSON_Parse(text.c_str());
    if (!config)
        return 0;
    std::vector<ThemeItem> themes;
    handleThemeItemList(&themes, "/mnt/SDCARD/Themes", "Ocean", config);
    cJSON_Delete(config);
    for (const ThemeItem &theme : themes) {
        fuzzExpect(theme.path == "/mnt/SDCARD/Themes/Ocean/", "a theme lives in its folder");
        for (int size : theme.fontSizes)
            fuzzExpect(size >= 8 && size <= 200, "a font size is one the screen can draw");
    }
    return 0;
}
