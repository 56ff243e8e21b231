// The saved window stack (/tmp/state.json) as the menu rebuilds it after a
// hand-off, the stage after its reading (deskui_window_state): every window
// of the text is built, restored and initialised
// through the application's own window types on SDL's dummy drivers, then
// the top one takes a few keys (the tab and page moves a restored number
// could overflow) and draws. Nothing may crash, overflow or read out of
// bounds, whatever the numbers say.
//
// The skin pictures are decoded once and shared afterwards: the input is the
// saved stack, not the theme's files, and decoding, allocating and freeing
// the same full-screen pictures for every window of every input cost most
// of the run. A window's pictures are owned by surface objects of the
// heap, so a use after free is still caught on those objects.
// The outside programs the windows run (the clock set when the date page
// closes, downloads, network tools) are the sandbox's recording stand-ins,
// scripts that take tens of milliseconds each and whose record would grow
// for the whole run; here each of them is /bin/true.
#include "fuzz_check.h"

#include "common/settings_store.h"
#include "deskui/app/app_setup.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/picture_file.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/window.h"
#include "deskui/shell/window_state.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
SDL_threadID sMainThread;
std::mutex sDecodedLock;
// Never freed: they live as long as the process.
std::map<std::string, SDL_Surface *> *sDecoded = new std::map<std::string, SDL_Surface *>;

// Files that cannot be decoded are tried again each time (they cost an open).
// The user-interface thread gets the decoded picture itself, one more
// reference on it (only that thread frees its pictures, and SDL counts
// references without a lock); a worker thread gets a copy.
SDL_Surface *decodedPicture(const char *path)
{
    std::lock_guard<std::mutex> hold(sDecodedLock);
    auto found = sDecoded->find(path);
    if (found == sDecoded->end()) {
        SDL_Surface *image = IMG_Load(path);
        if (!image)
            return nullptr;
        found = sDecoded->emplace(path, image).first;
    }
    if (SDL_ThreadID() == sMainThread) {
        ++found->second->refcount;
        return found->second;
    }
    return SDL_DuplicateSurface(found->second);
}

// A folder first on PATH with a link to /bin/true for every stand-in of the
// folder that was first before.
void quietStandIns()
{
    const char *path = getenv("PATH");
    fuzzExpect(path && *path, "PATH is set");
    std::string standIns(path, strcspn(path, ":"));
    const std::string quiet = "/tmp/fuzz-quiet-bin";
    fuzzExpect(mkdir(quiet.c_str(), 0755) == 0 || errno == EEXIST, "the quiet stand-ins' folder is made");
    DIR *dir = opendir(standIns.c_str());
    fuzzExpect(dir != nullptr, "the stand-ins are listed");
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] != '.')
            symlink("/bin/true", (quiet + "/" + entry->d_name).c_str());
    }
    closedir(dir);
    setenv("PATH", (quiet + ":" + path).c_str(), 1);
}
} // namespace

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

    quietStandIns();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sMainThread = SDL_ThreadID();
    setPictureFileLoader(decodedPicture);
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
