// The saved window stack (/tmp/state.json) under kill -9: the menu saves it
// on every hand-off and the next start rebuilds the windows from it, so a
// kill during the save must leave the old stack or the new one, whole.
#include "common/file_helpers.h"
#include "deskui/shell/window_state.h"
#include "kill_during_saves.h"
#include "inert_window.h"
#include "sandbox_support.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// A window whose saved state is its cursor, as a list window's is.
class SavedWindow : public InertWindow {
public:
    SavedWindow(int title, int type, long cursor) : InertWindow(title, type), mCursor(cursor) {}
    void saveState(cJSON *obj) override
    {
        cJSON_AddNumberToObject(obj, "cursor", static_cast<double>(mCursor));
        cJSON_AddStringToObject(obj, "path", "/mnt/SDCARD/Roms/FC");
    }

private:
    long mCursor;
};

// The stack of save n: the home window, a tab window and n % 4 list windows,
// the cursors carrying n.
WindowStack stackOf(long n)
{
    WindowStack stack;
    stack.push_back(new SavedWindow(kHomeWindowTitle, WINDOW_TYPE_HOME, n));
    stack.push_back(new SavedWindow(kHomeWindowTitle, WINDOW_TYPE_TAB, n + 1));
    for (long i = 0; i < n % 4; ++i)
        stack.push_back(new SavedWindow(3, 1, n * 10 + i));
    return stack;
}

// What saveWindowStack writes for that stack.
std::string textOf(long n)
{
    if (n == 0)
        return "";
    WindowStack stack = stackOf(n);
    cJSON *root = cJSON_CreateObject();
    cJSON *list = cJSON_AddArrayToObject(root, "list");
    for (OrvanisWindow *window : stack) {
        cJSON *state = cJSON_CreateObject();
        cJSON_AddNumberToObject(state, "title", window->mTitle);
        cJSON_AddNumberToObject(state, "type", window->mType);
        window->saveState(state);
        cJSON_AddItemToArray(list, state);
        delete window;
    }
    char *printed = cJSON_Print(root);
    std::string text = printed ? printed : "";
    free(printed);
    cJSON_Delete(root);
    return text;
}

TEST(WindowStateCrashSafety, SavedStackIsTheOldOrTheNewWhole)
{
    sandbox::removeFile(WINDOW_STATE_FILE);
    sandbox::KillDuringSaves run;
    run.path = WINDOW_STATE_FILE;
    run.save = [](long n) {
        WindowStack stack = stackOf(n);
        saveWindowStack(stack);
        for (OrvanisWindow *window : stack)
            delete window;
    };
    run.contentOf = textOf;
    run.startUpCleanup = [] { removeLeftoverTemporaries(WINDOW_STATE_FILE); };
    sandbox::expectSoundAfterKills("window stack", run);
}

} // namespace
