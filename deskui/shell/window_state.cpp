#include "deskui/shell/window_state.h"

#include "common/file_helpers.h"
#include "common/localized_json.h"
#include "common/logger.h"
#include "deskui/shell/window_registry.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int restoreWindowsFromText(const char *text, size_t length, WindowStack &stack, RestoredWindowHook restoredHook)
{
    cJSON *root = cJSON_ParseWithLength(text, length);
    if (!root)
        return 0;
    int restored = 0;
    const cJSON *list = jsonGetItem(root, "list");
    const cJSON *element = nullptr;
    cJSON_ArrayForEach(element, list)
    {
        const cJSON *title = jsonGetItem(element, "title");
        const cJSON *type = jsonGetItem(element, "type");
        if (!cJSON_IsNumber(title) || !cJSON_IsNumber(type))
            continue;
        WindowRequest request;
        request.type = type->valueint;
        request.titleId = title->valueint;
        OrvanisWindow *window = makeWindow(request);
        if (!window)
            continue;
        window->mTitle = title->valueint;
        window->mType = type->valueint;
        window->restoreState(const_cast<cJSON *>(element));
        window->init();
        stack.push_back(window);
        if (restoredHook)
            restoredHook(window);
        ++restored;
    }
    cJSON_Delete(root);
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
    if (text) {
        writeFileAtomic(WINDOW_STATE_FILE, text, strlen(text), false);
        oprintf("save %s\n", text);
        free(text);
    }
    cJSON_Delete(root);
}
