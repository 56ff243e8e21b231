// The saved window stack (/tmp/state.json) as the menu rebuilds it after a
// hand-off, the stage after its reading (deskui_window_state): every window
// of the text is built, restored and initialised
// through the application's own window types on SDL's dummy drivers, then
// the top one takes a few keys (the tab and page moves a restored number
// could overflow) and draws. Nothing may crash, overflow or read out of
// bounds, whatever the numbers say.
#include "fuzz_check.h"

#include "common/settings_store.h"
#include "deskui/app/app_setup.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/window.h"
#include "deskui/shell/window_state.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzRequireSandbox();
    // The program sits in BUILD/fuzz/deskui; the built-in theme is BUILD/res,
    // the "../res/" of a run from BUILD/fuzz.
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    fuzzExpect(n > 0, "the program's own path is known");
    exe[n] = '\0';
    std::string folder(exe);
    folder.erase(folder.rfind('/'));
    folder.erase(folder.rfind('/'));
    fuzzExpect(chdir(folder.c_str()) == 0, "the theme's folder is reachable");
    fuzzExpect(access("../res/skin", F_OK) == 0, "the built-in theme is built");

    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    fuzzExpect(SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) == 0, "SDL starts");
    fuzzExpect(TTF_Init() == 0, "the fonts start");
    fuzzExpect(ScreenInit() == 0, "the screen opens");
    fuzzExpect(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 64) == 0, "the mixer opens");
    InitKeyShm(&gShmInfo);
    loadSystemStateText(&gShmInfo, nullptr, nullptr);
    free(gThemePath);
    gThemePath = strdup("../res/");
    init_def_skin(gDefaultTheme);
    fuzzExpect(init_skin(gDefaultTheme), "the built-in skin loads");
    initLang();
    setUpApplication();
    loadEmusApps();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    WindowStack stack;
    gWinList = &stack;
    gMainWindow = nullptr;
    restoreWindowsFromText(reinterpret_cast<const char *>(data), size, stack, nullptr);
    if (!stack.empty()) {
        OrvanisWindow *top = stack.back();
        for (int code : {CODE_R, CODE_R, CODE_L, CODE_DOWN, CODE_RIGHT, CODE_UP}) {
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            postCommandEvent(code);
            top->refresh();
            top->draw();
            int result = top->eventHandling();
            // A key that leaves, closes or launches ends what this top
            // window can be asked.
            if (result == 60 || result == 62 || result == 63 || result == 68)
                break;
        }
    }
    freeWindows(gPopupList);
    freeWindows(stack);
    if (gMainWindow) {
        delete gMainWindow;
        gMainWindow = nullptr;
    }
    gWinList = nullptr;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    resetEventPumpState();
    return 0;
}
