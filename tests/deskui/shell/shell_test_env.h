#pragma once
// The in-process setting of the shell's tests: the built-in theme laid out
// under /usr/orvani/res as on the console (the sandbox's own folder), the
// working folder /usr/orvani/bin, SDL with its dummy video and audio
// drivers and the menu's window and software renderer.
#include "deskui/shell/window.h"

#include <SDL2/SDL.h>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace shelltest {

// Loads the built-in skin (fonts, colours, images) once.
void loadBuiltInSkin();

struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1; // inclusive; empty while x1 < x0
    bool empty() const { return x1 < x0; }
};

// Fills the screen black.
void clearScreen();
// The screen's ARGB pixels.
std::vector<uint32_t> readScreen();
// The bounding box of the pixels brighter than black in a screen read-back.
Box litBox(const std::vector<uint32_t> &pixels, const SDL_Rect &area = {0, 0, 1280, 720});
// Saves what is on the screen for a person to look at (the sandbox's /tmp).
void saveScreen(const std::string &path);

// Events as SDL delivers them from a pad or a keyboard.
SDL_Event buttonEvent(bool down, int button);
SDL_Event hatEvent(int value);
SDL_Event axisEvent(int axis, int value);
SDL_Event keyEvent(bool down, SDL_Keycode sym, bool repeat = false);
SDL_Event userEvent(int code);

// Starts from an empty event queue and a fresh event pump (no key held, no
// repeat pending).
void emptyEventQueue();
// Presses and releases a pad button on a window; buttons act on release, so
// this is the code the window returns with the release.
int pressButton(OrvanisWindow &window, int button);

// Writes a file, making its folders.
void writeFile(const std::string &path, const std::string &content);
std::string readFile(const std::string &path);
bool exists(const std::string &path);
void removeTree(const std::string &path);

// A process of that name (its first argument, which the menu's lookup
// reads) until the guard goes; it shows the name once the constructor
// returns, since a child just forked still shows the test's own.
class FakeProcess {
public:
    explicit FakeProcess(const char *name);
    ~FakeProcess();
    FakeProcess(const FakeProcess &) = delete;
    FakeProcess &operator=(const FakeProcess &) = delete;

private:
    pid_t mPid;
};

} // namespace shelltest
