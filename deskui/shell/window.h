#pragma once
#include <cjson/cJSON.h>
#include <vector>

class ListMenu;

// Every screen of the menu. Windows form one stack; only the top one is
// drawn and gets input. The loop calls refresh, enterAnim and draw on it each
// frame, then eventHandling for every queued event.
class OrvanisWindow {
public:
    int mTitle = -1; // UI string index shown as the title; 214 for the home and tab windows
    int mType = 0;   // window type, saved with the stack

    OrvanisWindow() = default;
    OrvanisWindow(int title, int type) : mTitle(title), mType(type) {}
    virtual ~OrvanisWindow() = default;
    OrvanisWindow(const OrvanisWindow &) = delete;
    OrvanisWindow &operator=(const OrvanisWindow &) = delete;

    // Reads at most one event (wait_event) and returns a command code.
    virtual int eventHandling() = 0;
    virtual int draw() = 0;
    virtual void quit() = 0;
    // Runs once before the window is first shown (after restoreState on a rebuild).
    virtual void init() = 0;
    // obj already holds "title" and "type".
    virtual void saveState(cJSON *obj) = 0;
    virtual void restoreState(cJSON *obj) = 0;
    virtual void refresh() = 0;
    // The list the window shows now, for a window above it that follows
    // the list's cursor (the game detail window); null for none.
    virtual ListMenu *shownList() { return nullptr; }
    virtual void enterAnim() {}
    virtual void exitAnim() {}
};

// Window types with a fixed class; any other type is a generic list window.
enum WindowType {
    WINDOW_TYPE_POPUP = -1,
    WINDOW_TYPE_TAB = 0,
    WINDOW_TYPE_GAME_DETAIL = 16,
    WINDOW_TYPE_IME = 26,
    WINDOW_TYPE_STORE_ITEM = 32,
    WINDOW_TYPE_MULTI_DB_SEARCH = 34,
    WINDOW_TYPE_STICK_TEST = 41,
    WINDOW_TYPE_SINGLE_DB_SEARCH = 46,
    WINDOW_TYPE_HOME = 48,
    WINDOW_TYPE_HW_TEST = 52,
};

constexpr int kHomeWindowTitle = 214;

typedef std::vector<OrvanisWindow *> WindowStack;

// The stack the frame loop runs, for code that pushes a window directly.
extern WindowStack *gWinList;
// Pending popups: actions put one here; the loop shows the last next frame.
extern WindowStack gPopupList;
// The tab window (which may live off the stack), or null.
extern OrvanisWindow *gMainWindow;

void clearPopupList();
void freeWindows(WindowStack &stack);

// Remaining milliseconds of fast (30 per second) frames.
extern int s_bootFpsTimeout;
void touchBoostFps(int ms);
// How long to sleep after a frame that took elapsedMs, lowering the boost.
int framePauseMs(long elapsedMs);

// The frame loop; returns when the stack is empty or a hand-off was asked for.
void runWindows(WindowStack &stack);
// Takes the top window off the stack, quits and deletes it (forgetting it as
// gMainWindow when it was that).
void closeTopWindow(WindowStack &stack, bool withAnimation);
// What the application does when the loop receives a storage event (card or
// USB disk mounted or removed); unset, the loop ignores them.
extern void (*gStorageEventHandler)(WindowStack &stack, int code);
// What else the application keeps when the loop ends, after the stack is
// saved and before its windows go (the list positions).
extern void (*gSaveOnLeaving)();
