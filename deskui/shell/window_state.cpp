#include "deskui/shell/window_state.h"

#include "common/file_helpers.h"
#include "common/localized_json.h"
#include "common/logger.h"
#include "deskui/library/game_detail_window.h"
#include "deskui/library/rom_win_idx.h"
#include "deskui/library/search_windows.h"
#include "deskui/shell/home_window.h"
#include "deskui/shell/ime_window.h"
#include "deskui/shell/menu_window.h"
#include "deskui/shell/tab_menu_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
cJSON *readJson(const char *path)
{
    FILE *fp = fopen(path, "r");
    if (!fp) {
        oprintf("open %s fail\n", path);
        return nullptr;
    }
    char *text = nullptr;
    int rc = loadContent(path, fp, &text);
    fclose(fp);
    cJSON *root = rc == 0 ? cJSON_Parse(text) : nullptr;
    free(text);
    return root;
}

bool componentsClean(const std::string &path)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        if (part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

bool isSafeRelativePath(const std::string &path)
{
    return !path.empty() && path[0] != '/' && componentsClean(path);
}

bool isCleanAbsolutePath(const std::string &path)
{
    return !path.empty() && path[0] == '/' && componentsClean(path);
}

OrvanisWindow *buildWindowOfType(int title, int type)
{
    switch (type) {
    case WINDOW_TYPE_HOME:
        return new HomeWindow();
    case WINDOW_TYPE_TAB:
        return new TabMenuWindow(-1, false);
    case WINDOW_TYPE_IME:
        return new ImeWindow(134, nullptr, 134, -1, "");
    case WINDOW_TYPE_GAME_DETAIL:
        return new GameDetailWindow("", "", "", "", 0, 0, false);
    case WINDOW_TYPE_MULTI_DB_SEARCH:
        return new MultipleDBSearchWindow();
    case WINDOW_TYPE_SINGLE_DB_SEARCH:
        return new SingleDBSearchWindow(SingleDBSearchWindow::kTitle, WINDOW_TYPE_SINGLE_DB_SEARCH, "", nullptr, "");
    // The store item (32) and the tests (41, 52) are built here once their
    // classes are in.
    case WINDOW_TYPE_POPUP:
    case WINDOW_TYPE_STORE_ITEM:
    case WINDOW_TYPE_STICK_TEST:
    case WINDOW_TYPE_HW_TEST:
        return nullptr;
    default:
        return new MenuWindow(title, type, nullptr);
    }
}

void restoreWindowStack(WindowStack &stack)
{
    oprintf("try to restore\n");
    int restored = 0;
    bool tabWindowBuilt = false;
    if (cJSON *root = readJson(WINDOW_STATE_FILE)) {
        const cJSON *list = jsonGetItem(root, "list");
        const cJSON *element = nullptr;
        cJSON_ArrayForEach(element, list)
        {
            const cJSON *title = jsonGetItem(element, "title");
            const cJSON *type = jsonGetItem(element, "type");
            if (!cJSON_IsNumber(title) || !cJSON_IsNumber(type))
                continue;
            OrvanisWindow *window = buildWindowOfType(title->valueint, type->valueint);
            if (!window)
                continue;
            window->mTitle = title->valueint;
            window->mType = type->valueint;
            window->restoreState(const_cast<cJSON *>(element));
            window->init();
            stack.push_back(window);
            if (window->mType == WINDOW_TYPE_TAB) {
                tabWindowBuilt = true;
                gMainWindow = window;
            }
            ++restored;
        }
        cJSON_Delete(root);
    }
    unlink(WINDOW_STATE_FILE);
    oprintf("%d windows restored\n", restored);
    if (restored > 0) {
        if (!tabWindowBuilt) {
            // The saved stack showed the navigation page: the tab window
            // waits off the stack for its cells.
            OrvanisWindow *tabs = new TabMenuWindow(-1, false);
            tabs->init();
            gMainWindow = tabs;
        }
    } else {
        oprintf("nothing to restore\n");
        oprintf("create tab main window\n");
        stack.push_back(new HomeWindow());
        OrvanisWindow *tabs = new TabMenuWindow(-1, false);
        gMainWindow = tabs;
        tabs->init();
        stack.push_back(tabs);
    }

    int positions = readListPositions();
    if (positions >= 0)
        oprintf("%d idxs restored\n", positions);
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

int writeListPositions()
{
    oprintf("%d idxs need to be saved\n", static_cast<int>(gRomIdxs.size()));
    cJSON *root = cJSON_CreateObject();
    cJSON *list = cJSON_AddArrayToObject(root, "list");
    for (const RomWinIdx &position : gRomIdxs) {
        cJSON *record = cJSON_CreateObject();
        cJSON_AddStringToObject(record, "rompath", position.key.c_str());
        cJSON_AddNumberToObject(record, "pos", position.cursor);
        cJSON_AddNumberToObject(record, "start", position.pageStart);
        cJSON_AddNumberToObject(record, "end", position.pageEnd);
        cJSON_AddItemToArray(list, record);
    }
    char *text = cJSON_Print(root);
    int rc = -1;
    if (text) {
        rc = writeFileAtomic(LIST_POSITIONS_FILE, text, strlen(text), false);
        oprintf("save %s\n", text);
        free(text);
    }
    cJSON_Delete(root);
    return rc;
}

int readListPositions()
{
    cJSON *root = readJson(LIST_POSITIONS_FILE);
    if (!root)
        return -1;
    int restored = 0;
    const cJSON *element = nullptr;
    cJSON_ArrayForEach(element, jsonGetItem(root, "list"))
    {
        const cJSON *rompath = jsonGetItem(element, "rompath");
        const cJSON *pos = jsonGetItem(element, "pos");
        const cJSON *start = jsonGetItem(element, "start");
        const cJSON *end = jsonGetItem(element, "end");
        if (!cJSON_IsString(rompath) || !cJSON_IsNumber(pos) || !cJSON_IsNumber(start) || !cJSON_IsNumber(end))
            continue;
        std::string path = rompath->valuestring;
        int cursor = pos->valueint, first = start->valueint, last = end->valueint;
        // The file outlives the lists it describes: a position that no list
        // could have written is dropped rather than handed to one (the list
        // still clamps what it takes to its own rows).
        if (!isCleanAbsolutePath(path) || cursor < 0 || first < 0 || last < first) {
            oprintf("drop list position %s %d %d %d\n", path.c_str(), cursor, first, last);
            continue;
        }
        add2SubWinIdx(path, cursor, first, last);
        ++restored;
    }
    cJSON_Delete(root);
    return restored;
}
