/*
 * Turns the window stack into JSON text and back. Saving writes one object per window into "list",
 * and each window adds its own members to that object. Restoring parses the text into a
 * SavedWindowStack, then builds, restores, initialises and pushes one window per entry. The
 * entries point into the parsed tree, so they are valid only while that SavedWindowStack lives and
 * is not read into again.
 */
#include "deskui/shell/window_state.h"

#include "common/file_helpers.h"
#include "common/localized_json.h"
#include "common/logger.h"
#include "deskui/shell/window_registry.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

SavedWindowStack::~SavedWindowStack()
{
    cJSON_Delete(mRoot);
}

bool readWindowStack(const char *text, size_t length, SavedWindowStack *stack)
{
    stack->windows.clear();
    // A stack may be read into repeatedly: the old tree goes after the entries pointing into it,
    // and on first use the delete gets null, which cJSON ignores.
    cJSON_Delete(stack->mRoot);
    stack->mRoot = text ? cJSON_ParseWithLength(text, length) : nullptr;
    if (!stack->mRoot)
        return false;
    cJSON *element = nullptr;
    cJSON_ArrayForEach(element, jsonGetItem(stack->mRoot, "list"))
    {
        const cJSON *title = jsonGetItem(element, "title");
        const cJSON *type = jsonGetItem(element, "type");
        if (cJSON_IsNumber(title) && cJSON_IsNumber(type))
            stack->windows.push_back({title->valueint, type->valueint, element});
    }
    return true;
}

int restoreWindowsFromText(const char *text, size_t length, WindowStack &stack, RestoredWindowHook restoredHook)
{
    SavedWindowStack saved;
    if (!readWindowStack(text, length, &saved))
        return 0;
    int restored = 0;
    for (const SavedWindow &entry : saved.windows) {
        WindowRequest request;
        request.type = entry.type;
        request.titleId = entry.title;
        // openWindow would not do here, because the saved state has to go in between building and
        // init.
        OrvanisWindow *window = makeWindow(request);
        if (!window)
            continue;
        window->mTitle = entry.title;
        window->mType = entry.type;
        // The state is borrowed and freed with saved on return, so a window must copy what it
        // keeps.
        window->restoreState(entry.state);
        window->init();
        stack.push_back(window);
        if (restoredHook)
            restoredHook(window);
        ++restored;
    }
    return restored;
}

int restoreSavedWindows(WindowStack &stack, RestoredWindowHook restoredHook)
{
    int restored = 0;
    FILE *fp = fopen(WINDOW_STATE_FILE, "r");
    if (!fp) {
        oprintf("open %s fail\n", WINDOW_STATE_FILE);
    } else {
        char *text = nullptr;
        if (loadContent(WINDOW_STATE_FILE, fp, &text) == 0)
            restored = restoreWindowsFromText(text, strlen(text), stack, restoredHook);
        fclose(fp);
        free(text);
    }
    // Removed whether or not it could be read, so the same state is not restored twice.
    unlink(WINDOW_STATE_FILE);
    return restored;
}

void saveWindowStack(WindowStack &stack)
{
    oprintf("%d wins need to be saved\n", static_cast<int>(stack.size()));
    cJSON *root = cJSON_CreateObject();
    cJSON *list = cJSON_AddArrayToObject(root, "list");
    for (OrvanisWindow *window : stack) {
        oprintf("save state for window %p\n", static_cast<void *>(window));
        cJSON *state = cJSON_CreateObject();
        cJSON_AddNumberToObject(state, "title", window->mTitle);
        cJSON_AddNumberToObject(state, "type", window->mType);
        window->saveState(state);
        cJSON_AddItemToArray(list, state);
    }
    char *text = cJSON_Print(root);
    // Without a text, the file from an earlier save stays as it was.
    if (text) {
        writeFileAtomic(WINDOW_STATE_FILE, text, strlen(text), false);
        oprintf("save %s\n", text);
        free(text);
    }
    cJSON_Delete(root);
}
