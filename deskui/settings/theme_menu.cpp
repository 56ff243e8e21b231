#include "deskui/settings/chooser_pages.h"

#include "common/file_helpers.h"
#include "common/logger.h"
#include "common/settings_store.h"
#include "deskui/settings/setting_items.h"
#include "deskui/shell/background.h"
#include "deskui/shell/background_music.h"
#include "deskui/shell/image_loader.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/lru_cache.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/toast.h"

#include <cjson/cJSON.h>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {
const char kBuiltInTheme[] = "../res/";
constexpr int kStrDefault = 109;
constexpr int kStrLoadFail = 100;

bool isBuiltIn(const char *path)
{
    // No path at all also counts as the built-in theme.
    return !path || strcmp(path, kBuiltInTheme) == 0;
}

// The theme of a row: 0 the built-in one, k the k-th listed.
ThemeItem *themeOfRow(int row)
{
    if (row == 0)
        return &gDefaultTheme;
    if (row < 1 || row > static_cast<int>(gThemeList.size()))
        return nullptr;
    // Points into the list itself, so it holds only while gThemeList is unchanged.
    return &gThemeList[static_cast<size_t>(row - 1)];
}

// The theme's own folder for the switch: the built-in one always "../res/".
std::string folderOf(int row, const ThemeItem &theme)
{
    return row == 0 ? kBuiltInTheme : theme.path;
}

bool isRegularFile(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void publish(const char *folder, const char *path, const std::string &text)
{
    // The result is ignored because the folder may already exist; if it really cannot be made, the
    // write below fails and is logged.
    mkdir(folder, 0777);
    // The reader deletes the file once read: it only ever sees it whole.
    if (writeFileAtomic(path, text.data(), text.size(), false) != 0)
        oprintf("write %s fail\n", path);
}
} // namespace

std::string themePreviewPath(const ThemeItem &theme)
{
    if (theme.preview.empty())
        return std::string();
    if (theme.preview[0] == '/')
        return theme.preview;
    // The closing slash is dropped before joining, so "/a/b/" and "p.png" give "/a/b/p.png" and
    // not a double slash.
    std::string folder = theme.path;
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder + "/" + theme.preview;
}

std::string themePreviewToast(const std::string &path)
{
    cJSON *toast = cJSON_CreateObject();
    cJSON_AddStringToObject(toast, "type", "default");
    cJSON_AddStringToObject(toast, "id", "com.orvani.osd.msg.themepreview");
    cJSON_AddNumberToObject(toast, "duration", 2000);
    cJSON_AddNumberToObject(toast, "size", 0);
    cJSON_AddNumberToObject(toast, "x", 690);
    cJSON_AddNumberToObject(toast, "y", 200);
    cJSON_AddNumberToObject(toast, "w", 80);
    cJSON_AddNumberToObject(toast, "h", 80);
    cJSON_AddStringToObject(toast, "message", " ");
    cJSON_AddStringToObject(toast, "font", "");
    cJSON_AddStringToObject(toast, "icon", "");
    // The picture travels as the toast's background, while the message is a single space.
    cJSON_AddStringToObject(toast, "bg", path.c_str());
    cJSON_AddNumberToObject(toast, "fontsize", 24);
    cJSON_AddStringToObject(toast, "fontcolor", "FFFFFFFF");
    char *text = cJSON_PrintUnformatted(toast);
    cJSON_Delete(toast);
    // The text is its own allocation, so it outlives the deleted tree. If printing fails, the
    // result is an empty string.
    std::string out = text ? std::string(text) + "\n" : std::string();
    cJSON_free(text);
    return out;
}

std::string themeResourceFolder(const std::string &themePath)
{
    // A relative path such as "../res/" is returned unchanged, while "/x/dark/" becomes
    // "/x/dark/skin/osdd_resource/".
    if (themePath.empty() || themePath[0] != '/')
        return themePath;
    std::string folder = themePath;
    if (folder.back() == '/')
        folder.pop_back();
    return folder + "/skin/osdd_resource/";
}

bool switchTheme(ThemeItem &theme)
{
    char *previous = gThemePath;
    ThemeItem *previousRecord = &gDefaultTheme;
    for (ThemeItem &listed : gThemeList)
        if (previous && listed.path == previous)
            previousRecord = &listed;
    const std::string folder = &theme == &gDefaultTheme ? kBuiltInTheme : theme.path;
    oprintf("switch theme to %s\n", folder.c_str());

    gThemePath = strdup(folder.c_str());
    gIconCache.clear();
    gBgCache.clear();
    change_lang_font(theme);
    gBackground.name = kBackgroundChanged;
    uninit_skin();
    if (!init_skin(theme)) {
        oprintf("theme %s does not load, keeping %s\n", folder.c_str(), previous ? previous : kBuiltInTheme);
        uninit_skin();
        free(gThemePath);
        gThemePath = previous;
        gIconCache.clear();
        change_lang_font(*previousRecord);
        init_skin(*previousRecord);
        restartBackgroundMusic();
        ShowToastMessage(getLangStr(kStrLoadFail));
        return false;
    }
    free(previous);
    restartBackgroundMusic();
    saveSystemState(&gShmInfo, gThemePath);
    std::string resources = themeResourceFolder(gThemePath);
    publish("/tmp/orvani_osd", "/tmp/orvani_osd/theme_file", resources);
    publish("/tmp/orvani_music", "/tmp/orvani_music/theme_file", resources);
    return true;
}

ThemeMenu::ThemeMenu()
{
    const char *folder = gThemePath ? gThemePath : kBuiltInTheme;
    // One tick surface is shared by the rows and owned by the page.
    mTick = LoadOrvaniSurface(folder, "skin/tick-focused.png");
    // The whole path, not a prefix: "../res/" names the built-in theme alone.
    addRow(new SettingItem(nullptr, mRowFocusedBg, mRowNormalBg, isBuiltIn(gThemePath) ? mTick : nullptr, -1,
                           getLangStr(kStrDefault), ""));
    for (const ThemeItem &theme : gThemeList) {
        bool current = gThemePath && theme.path == gThemePath;
        addRow(new SettingItem(nullptr, mRowFocusedBg, mRowNormalBg, current ? mTick : nullptr, -1, theme.name, ""));
    }
}

ThemeMenu::~ThemeMenu()
{
    // The rows point at the tick: they go first.
    freeListItem();
    delete mTick;
}

int ThemeMenu::moveForward()
{
    // The base class moves mCurrPos first, so the preview belongs to the newly focused row.
    int result = SettingMenu::moveForward();
    showPreview();
    return result;
}

int ThemeMenu::moveBackward()
{
    int result = SettingMenu::moveBackward();
    showPreview();
    return result;
}

void ThemeMenu::showPreview()
{
    // The built-in theme in row 0 shows no preview.
    if (mCurrPos < 1)
        return;
    ThemeItem *theme = themeOfRow(mCurrPos);
    if (!theme)
        return;
    std::string path = themePreviewPath(*theme);
    if (path.empty() || !isRegularFile(path))
        return;
    std::string toast = themePreviewToast(path);
    oprintf("toastcmd %s\n", toast.c_str());
    publish("/tmp/orvani_osd", TOAST_FILE, toast);
}

int ThemeMenu::select()
{
    ThemeItem *theme = themeOfRow(mCurrPos);
    if (!theme)
        return -1;
    std::string folder = folderOf(mCurrPos, *theme);
    // Row 0 uses isBuiltIn so that a null path counts as in use too. Choosing the current theme
    // again skips the reload.
    bool inUse = mCurrPos == 0 ? isBuiltIn(gThemePath) : gThemePath && folder == gThemePath;
    if (!inUse)
        switchTheme(*theme);
    return 60;
}
