/*
 * Sets up one process-wide environment in which the shell's tests run without a real display or
 * sound device, and supplies the helpers they share. The environment is registered during static
 * initialisation, so googletest runs its setup before the first test and its teardown after the
 * last. Tests then load the skin on demand, push synthetic SDL events through a window, and read
 * the renderer's pixels back to check what was drawn. The renderer, the SDL event queue and the
 * working folder are shared by the whole process, so tests reset what they depend on.
 */
#include "shell_test_env.h"

#include "common/settings_store.h"
#include "deskui/shell/background.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/lru_cache.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/theme.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace shelltest {

namespace {
// The search starts at index 1 so that the leading slash yields no empty path. For
// "/usr/orvani/bin" the loop makes /usr and /usr/orvani, and the last call makes the full path.
// Results are ignored because folders that already exist are normal here.
void makeFolders(const std::string &path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0777);
    mkdir(path.c_str(), 0777);
}

// Links entry by entry into a real folder, so names already present in the target stay as they
// are. A failed ASSERT leaves only this function, not its caller.
void linkAll(const std::string &from, const std::string &to)
{
    makeFolders(to);
    DIR *dir = opendir(from.c_str());
    ASSERT_NE(dir, nullptr) << from;
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::string target = to + "/" + entry->d_name;
        if (access(target.c_str(), F_OK) != 0)
            symlink((from + "/" + entry->d_name).c_str(), target.c_str());
    }
    closedir(dir);
}

class ShellEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        const char *build = getenv("ORVANI_BUILD_DIR");
        ASSERT_NE(build, nullptr);
        std::string res = std::string(build) + "/res";
        linkAll(res + "/skin", "/usr/orvani/res/skin");
        linkAll(res + "/sound", "/usr/orvani/res/sound");
        symlink((res + "/regular.ttf").c_str(), "/usr/orvani/res/regular.ttf");
        symlink((res + "/full.ttf").c_str(), "/usr/orvani/res/full.ttf");
        makeFolders("/usr/orvani/bin");
        // The skin's path "../res/" is relative and resolves from this folder.
        ASSERT_EQ(chdir("/usr/orvani/bin"), 0);

        // SDL reads the driver names while it initialises, so they must be set before SDL_Init.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // One pushed event, one wait_event: no end-of-poll marker in between.
        SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
        ASSERT_EQ(SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        ASSERT_EQ(TTF_Init(), 0);
        // The screen first, as the menu starts: its hint set while the audio
        // thread reads SDL's hint list is a race inside SDL.
        ASSERT_EQ(ScreenInit(), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 64), 0) << Mix_GetError();
        InitKeyShm(&gShmInfo);
    }

    void TearDown() override
    {
        // Users go before what they use: skin, caches and background before the screen, and
        // everything before SDL_Quit.
        uninit_skin();
        gTextSurfaceCache.clear();
        gIconCache.clear();
        gBgCache.clear();
        resetBackground();
        ScreenUninit();
        Mix_CloseAudio();
        TTF_Quit();
        SDL_Quit();
        UninitKeyShm(&gShmInfo);
    }
};

// googletest owns the environment and deletes it, so nothing here may.
testing::Environment *const sEnvironment = testing::AddGlobalTestEnvironment(new ShellEnvironment);
} // namespace

// The flag is set only after init_skin succeeds, so a failed load is tried again by the next
// caller.
void loadBuiltInSkin()
{
    static bool loaded = false;
    if (loaded)
        return;
    free(gThemePath);
    gThemePath = strdup("../res/");
    init_def_skin(gDefaultTheme);
    ASSERT_TRUE(init_skin(gDefaultTheme));
    loaded = true;
}

void clearScreen()
{
    // A texture left as render target would otherwise be cleared instead of the screen.
    SDL_SetRenderTarget(gRenderer, nullptr);
    SDL_SetRenderDrawColor(gRenderer, 0, 0, 0, 255);
    SDL_RenderClear(gRenderer);
}

std::vector<uint32_t> readScreen()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(sWidth) * sHeight);
    SDL_RenderReadPixels(gRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), sWidth * 4);
    return pixels;
}

// The box starts inside out, so the first lit pixel sets all four edges: for area {300, 100, 680,
// 520} it starts at (980, 620) and (-1, -1). Alpha is masked off, so opaque black counts as unlit.
// The area is not clipped and must lie within the screen.
Box litBox(const std::vector<uint32_t> &pixels, const SDL_Rect &area)
{
    Box box{area.x + area.w, area.y + area.h, -1, -1};
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * sWidth + x];
            if ((p & 0x00ffffff) == 0)
                continue;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
    }
    if (box.x1 < 0)
        return Box{};
    return box;
}

void saveScreen(const std::string &path)
{
    SDL_Surface *shot = createArgbSurface(sWidth, sHeight);
    SDL_RenderReadPixels(gRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch);
    IMG_SavePNG(shot, path.c_str());
    SDL_FreeSurface(shot);
}

void writeFile(const std::string &path, const std::string &content)
{
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        makeFolders(path.substr(0, slash));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// A file that can't be opened reads as an empty string, which the wait in FakeProcess relies on.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

void removeTree(const std::string &path)
{
    std::error_code error;
    std::filesystem::remove_all(path, error);
}

SDL_Event buttonEvent(bool down, int button)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.button = static_cast<Uint8>(button);
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event hatEvent(int value)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_JOYHATMOTION;
    e.jhat.value = static_cast<Uint8>(value);
    return e;
}

SDL_Event axisEvent(int axis, int value)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.axis = static_cast<Uint8>(axis);
    e.jaxis.value = static_cast<Sint16>(value);
    return e;
}

SDL_Event keyEvent(bool down, SDL_Keycode sym, bool repeat)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event userEvent(int code)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_USEREVENT;
    e.user.code = code;
    return e;
}

void emptyEventQueue()
{
    // Pumping first brings pending input into the queue, so the flush removes it too.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    resetEventPumpState();
}

// Each event is handled before the next is pushed; the result of the press is dropped.
int pressButton(OrvanisWindow &window, int button)
{
    SDL_Event down = buttonEvent(true, button), up = buttonEvent(false, button);
    SDL_PushEvent(&down);
    window.eventHandling();
    SDL_PushEvent(&up);
    return window.eventHandling();
}

FakeProcess::FakeProcess(const char *name)
{
    mPid = fork();
    if (mPid == 0) {
        // The name becomes argv[0] of a 30 second sleep, which is what /proc shows as the command
        // line.
        execlp("sleep", name, "30", static_cast<char *>(nullptr));
        _exit(127);
    }
    // Bounded for a loaded machine only: an exec takes milliseconds.
    std::string shown = std::string(name) + '\0';
    // The compared text includes the terminating NUL, so "menu" doesn't match "menu2". At 10 ms a
    // try, the wait ends after about 10 seconds.
    for (int i = 0; i < 1000; ++i) {
        if (readFile("/proc/" + std::to_string(mPid) + "/cmdline").compare(0, shown.size(), shown) == 0)
            return;
        usleep(10000);
    }
    ADD_FAILURE() << "no process named " << name;
}

FakeProcess::~FakeProcess()
{
    kill(mPid, SIGKILL);
    // Reaps the child, which would otherwise stay behind as a zombie.
    waitpid(mPid, nullptr, 0);
}

} // namespace shelltest
