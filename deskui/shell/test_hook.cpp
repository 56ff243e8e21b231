/*
 * Drives the menu from a command FIFO and reports what it shows. testHookInit opens the pipe,
 * testHookFeedEvents collects its bytes and passes whole lines to testHookCommand, which pushes
 * SDL events, writes a state dump at once, or leaves a request behind. Picture requests wait in
 * sShots until testHookBeforePresent, and a close request waits in sClose until testHookTakeClose.
 * The shared state has no lock, so these calls belong on one thread.
 */
#include "deskui/shell/test_hook.h"
#include "deskui/shell/text_menu_drawer.h"

#include "common/file_helpers.h"
#include "common/logger.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <cjson/cJSON.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

bool gTestHookEnabled = false;

namespace {
// Stays -1 while the hook is off, which makes testHookFeedEvents return at once.
int sFeed = -1;
// Bytes read but not yet ended by a line break.
std::string sPending;
std::vector<std::string> sShots;
long sFrames = 0;
bool sClose = false;

void push(SDL_Event &event)
{
    // SDL answers 1 for a queued event, 0 for one dropped by a filter and a negative number for an
    // error; the last two are logged alike.
    if (SDL_PushEvent(&event) != 1)
        oprintf("test hook: push failed: %s\n", SDL_GetError());
}

void pushKey(const char *how, const char *name)
{
    SDL_Keycode key = SDL_GetKeyFromName(name);
    if (key == SDLK_UNKNOWN) {
        oprintf("test hook: unknown key %s\n", name);
        return;
    }
    SDL_Event event;
    SDL_zero(event);
    // Any word but "up" presses the key; "repeat" is a press with the repeat flag set, as SDL
    // sends for a held key.
    bool down = strcmp(how, "up") != 0;
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = strcmp(how, "repeat") == 0 ? 1 : 0;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    push(event);
}

// Builds one JSON tree and writes it out at once, so it shows the state at the moment of the
// command. Every node is attached to root, and the single delete at the end frees them all.
void dumpState(const char *path)
{
    cJSON *root = cJSON_CreateObject();
    cJSON *stack = cJSON_AddArrayToObject(root, "stack");
    if (gWinList) {
        for (OrvanisWindow *window : *gWinList) {
            cJSON *entry = cJSON_CreateObject();
            cJSON_AddNumberToObject(entry, "title", window->mTitle);
            cJSON_AddNumberToObject(entry, "type", window->mType);
            // What the window would save at a hand-off, so a test sees its state.
            window->saveState(entry);
            cJSON_AddItemToArray(stack, entry);
        }
    }
    // The rows of the top window's text list, as a person reads them.
    if (gWinList && !gWinList->empty()) {
        // Null when the top window shows no list or one of another kind; the loop condition then
        // leaves rows as an empty array.
        auto *list = dynamic_cast<TextMenuDrawer *>(gWinList->back()->shownList());
        cJSON *rows = cJSON_AddArrayToObject(root, "rows");
        for (int i = 0; list && i < list->getListNum(); ++i) {
            TextMenuItemProvider *item = list->itemAt(i);
            if (!item)
                continue;
            cJSON *row = cJSON_CreateObject();
            cJSON_AddStringToObject(row, "label", item->getLabel().c_str());
            cJSON_AddStringToObject(row, "sublabel", item->getSubLabel().c_str());
            cJSON_AddBoolToObject(row, "icon", item->getLabelIcon() != nullptr);
            cJSON_AddItemToArray(rows, row);
        }
    }
    cJSON_AddNumberToObject(root, "frames", static_cast<double>(sFrames));
    cJSON_AddNumberToObject(root, "boost", s_bootFpsTimeout);
    // What the programs the menu starts see of it.
    const char *shown = getenv("orvani_show");
    if (shown)
        cJSON_AddStringToObject(root, "orvani_show", shown);
    char *text = cJSON_Print(root);
    if (text) {
        // cJSON allocates the printed text separately from the tree, so it needs its own free.
        writeFileAtomic(path, text, strlen(text), false);
        free(text);
    }
    cJSON_Delete(root);
}

// Reads the renderer's current picture, so it must run after the frame is drawn and before it is
// presented: SDL does not promise the back buffer's contents after a present.
void saveShot(const std::string &path)
{
    SDL_Surface *shot = createArgbSurface(sWidth, sHeight);
    if (!shot)
        return;
    if (SDL_RenderReadPixels(gRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0) {
        // Written aside and renamed, so a reader never sees half a picture.
        std::string partial = path + ".part";
        if (IMG_SavePNG(shot, partial.c_str()) == 0)
            rename(partial.c_str(), path.c_str());
        else
            oprintf("test hook: cannot save %s: %s\n", path.c_str(), IMG_GetError());
    }
    SDL_FreeSurface(shot);
}
} // namespace

void testHookInit()
{
    const char *feed = getenv("DESKUI_TEST_FEED");
    if (!feed || !*feed)
        return;
    // Opened for writing too, so the FIFO never reads as closed between writers.
    sFeed = open(feed, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (sFeed < 0) {
        oprintf("test hook: cannot open %s\n", feed);
        return;
    }
    gTestHookEnabled = true;
    oprintf("test hook on %s\n", feed);
}

// Splits the line at white space into at most three words, so no argument can hold a space and
// further words are ignored. Each scan width is one less than its buffer, leaving room for the
// NUL.
void testHookCommand(const char *line)
{
    char word[32] = "", arg1[512] = "", arg2[512] = "";
    int fields = sscanf(line, "%31s %511s %511s", word, arg1, arg2);
    if (fields < 1)
        return;
    SDL_Event event;
    SDL_zero(event);
    if (strcmp(word, "joy") == 0 && fields == 3) {
        // Anything other than "down" counts as a release.
        bool down = strcmp(arg1, "down") == 0;
        event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        event.jbutton.button = static_cast<Uint8>(atoi(arg2));
        event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        push(event);
    } else if (strcmp(word, "hat") == 0 && fields >= 2) {
        event.type = SDL_JOYHATMOTION;
        // The number is SDL's bit mask of directions: 1 is up, 2 right, 4 down, and 3 is up and
        // right together.
        event.jhat.value = static_cast<Uint8>(atoi(arg1));
        push(event);
    } else if (strcmp(word, "axis") == 0 && fields == 3) {
        event.type = SDL_JOYAXISMOTION;
        event.jaxis.axis = static_cast<Uint8>(atoi(arg1));
        event.jaxis.value = static_cast<Sint16>(atoi(arg2));
        push(event);
    } else if (strcmp(word, "key") == 0 && fields == 3) {
        pushKey(arg1, arg2);
    } else if (strcmp(word, "user") == 0 && fields >= 2) {
        event.type = SDL_USEREVENT;
        event.user.code = atoi(arg1);
        push(event);
    } else if (strcmp(word, "shot") == 0 && fields >= 2) {
        // Only queued here, because the picture must show a finished frame.
        sShots.push_back(arg1);
    } else if (strcmp(word, "close") == 0) {
        sClose = true;
    } else if (strcmp(word, "dump") == 0 && fields >= 2) {
        dumpState(arg1);
    } else {
        oprintf("test hook: unknown command %s\n", line);
    }
}

void testHookFeedEvents()
{
    if (sFeed < 0)
        return;
    char buffer[4096];
    ssize_t got;
    // The descriptor does not block: an empty pipe makes read fail, which ends the loop and lets
    // the frame go on.
    while ((got = read(sFeed, buffer, sizeof buffer)) > 0)
        sPending.append(buffer, static_cast<size_t>(got));
    size_t end;
    // Only complete lines run. If "joy do" arrives in one frame and "wn 3" with its line break in
    // the next, the button is pressed once, in the second.
    while ((end = sPending.find('\n')) != std::string::npos) {
        std::string line = sPending.substr(0, end);
        sPending.erase(0, end + 1);
        testHookCommand(line.c_str());
    }
}

// Reading clears the request, so one command closes one window.
bool testHookTakeClose()
{
    bool close = sClose;
    sClose = false;
    return close;
}

// Counts the frame before saving, then empties the queue so that each request gives one picture.
void testHookBeforePresent()
{
    ++sFrames;
    for (const std::string &path : sShots)
        saveShot(path);
    sShots.clear();
}
