// Turning one config.json into an emulator or an app: which members are
// taken, how their paths resolve, and where the item goes in its list.
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/item_lookup.h"
#include "deskui/library/model/show_conf.h"

#include "common/localized_json.h"
#include "common/logger.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// The member as text, or null when it is missing or not a string.
const char *stringMember(const cJSON *object, const char *name)
{
    const cJSON *item = jsonGetItem(object, name);
    return cJSON_IsString(item) && item->valuestring ? item->valuestring : nullptr;
}

// Non-zero numbers set a flag; true, false and text do not.
bool flagMember(const cJSON *object, const char *name)
{
    const cJSON *item = jsonGetItem(object, name);
    return cJSON_IsNumber(item) && item->valuedouble != 0;
}

// An absolute value stays as it is; anything else lives in the item's folder,
// so the empty text names the folder itself with its trailing "/".
std::string resolvePath(const char *root, const char *folder, const char *value)
{
    if (value[0] == '/')
        return value;
    std::string path(root);
    path += '/';
    path += folder;
    path += '/';
    path += value;
    return path;
}

std::string resolvedMember(const cJSON *object, const char *name, const char *root, const char *folder)
{
    const char *value = stringMember(object, name);
    return value ? resolvePath(root, folder, value) : std::string();
}

// An empty icon names the item's folder (apps, and icontop of both); a
// missing one stays empty.
std::string iconMember(const cJSON *object, const char *name, const char *root, const char *folder,
                       bool emptyNamesFolder)
{
    const char *value = stringMember(object, name);
    if (!value || (!value[0] && !emptyNamesFolder))
        return std::string();
    return resolvePath(root, folder, value);
}

std::string themeColorMember(const cJSON *object)
{
    const char *value = stringMember(object, "themecolor");
    if (!value || strlen(value) != 6)
        return std::string();
    for (int i = 0; i < 6; ++i)
        if (!isxdigit(static_cast<unsigned char>(value[i])))
            return std::string();
    return value;
}

std::vector<std::string> splitExtensions(const char *text)
{
    std::vector<std::string> pieces;
    if (!text)
        return pieces;
    const char *start = text;
    for (const char *p = text;; ++p) {
        if (*p == '|' || *p == '\0') {
            // ".nes" is written as often as "nes"; with its point it could
            // never match, and the emulator would show no games.
            while (p > start && *start == '.')
                ++start;
            if (p > start)
                pieces.emplace_back(start, p - start);
            if (*p == '\0')
                break;
            start = p + 1;
        }
    }
    return pieces;
}

std::vector<LaunchItem> launchListMember(const cJSON *object, const char *root, const char *folder)
{
    std::vector<LaunchItem> launchers;
    const cJSON *array = jsonGetItem(object, "launchlist");
    if (!cJSON_IsArray(array))
        return launchers;
    const cJSON *element = nullptr;
    cJSON_ArrayForEach(element, array)
    {
        const char *name = stringMember(element, "name");
        const char *launch = stringMember(element, "launch");
        if (!name || !launch)
            continue;
        launchers.push_back({name, resolvePath(root, folder, launch)});
    }
    return launchers;
}

bool hasLaunchers(const cJSON *object)
{
    const cJSON *array = jsonGetItem(object, "launchlist");
    return cJSON_IsArray(array) && cJSON_GetArraySize(array) > 0;
}

} // namespace

void handleEmuItemList(EmuList &list, const char *root, const char *folder, cJSON *object)
{
    const char *label = stringMember(object, "label");
    const char *launch = stringMember(object, "launch");
    bool hasFolders = stringMember(object, "rompath") && stringMember(object, "imgpath");
    const char *gamelist = stringMember(object, "gamelist");
    if (!label || (!launch && !hasLaunchers(object)) || (!hasFolders && !gamelist))
        return;

    auto emu = std::make_unique<EmuItem>();
    emu->label = label;
    emu->show = showOfLabel(emu->label);
    if (gamelist && gamelist[0])
        emu->gamelist = resolvePath(root, folder, gamelist);
    emu->icontop = iconMember(object, "icontop", root, folder, true);
    emu->icon = iconMember(object, "icon", root, folder, false);
    if (launch)
        emu->launch = resolvePath(root, folder, launch);
    emu->launchlist = launchListMember(object, root, folder);
    emu->rompath = resolvedMember(object, "rompath", root, folder);
    emu->imgpath = resolvedMember(object, "imgpath", root, folder);
    emu->background = resolvedMember(object, "background", root, folder);
    emu->effectsh = resolvedMember(object, "effectsh", root, folder);
    emu->rootDir = root;
    emu->themecolor = themeColorMember(object);
    emu->extlist = splitExtensions(stringMember(object, "extlist"));
    emu->shortname = flagMember(object, "shortname");
    emu->hidebios = flagMember(object, "hidebios");

    // A later root replaces an emulator of an earlier one with the same
    // launch script. Emulators started only through their launchlist all
    // share the empty launch text and are different emulators, so they are
    // all kept.
    if (!emu->launch.empty()) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if ((*it)->launch == emu->launch) {
                oprintf("remove app %s\n", (*it)->launch.c_str());
                list.erase(it);
                break;
            }
        }
    }
    oprintf("add %s run(%s), rom(%s), img(%s), icon(%s), poster(%s), color(%s) , effect(%s)\n", emu->label.c_str(),
            emu->launch.c_str(), emu->rompath.c_str(), emu->imgpath.c_str(), emu->icontop.c_str(), emu->icon.c_str(),
            emu->themecolor.c_str(), emu->effectsh.c_str());

    // Plain byte order; equal labels keep their load order.
    auto pos = list.begin();
    while (pos != list.end() && strcmp((*pos)->label.c_str(), emu->label.c_str()) <= 0)
        ++pos;
    list.insert(pos, std::move(emu));
}

void handleAppItemList(AppList &list, const char *root, const char *folder, cJSON *object)
{
    const char *label = stringMember(object, "label");
    const char *launch = stringMember(object, "launch");
    if (!label || !launch)
        return;

    auto app = std::make_unique<AppItem>();
    app->label = label;
    app->show = showOfLabel(app->label);
    app->icon = iconMember(object, "icon", root, folder, true);
    app->icontop = iconMember(object, "icontop", root, folder, true);
    oprintf("path is (%s)\n", launch);
    app->launch = resolvePath(root, folder, launch);
    app->rootDir = root;
    app->background = resolvedMember(object, "background", root, folder);
    app->effectsh = resolvedMember(object, "effectsh", root, folder);
    app->themecolor = themeColorMember(object);
    if (const char *description = stringMember(object, "description"))
        app->description = description;
    if (const char *package = stringMember(object, "package"))
        app->package = package;

    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->launch == app->launch) {
            oprintf("remove app %s\n", (*it)->launch.c_str());
            list.erase(it);
            break;
        }
    }
    oprintf("add %s icon(%s) posterpath(%s) launch(%s)\n", app->label.c_str(), app->icontop.c_str(),
            app->icon.c_str(), app->launch.c_str());
    list.push_back(std::move(app));
}

int findAppIdx(const AppList &list, const char *text)
{
    if (!text)
        return -1;
    for (size_t i = 0; i < list.size(); ++i) {
        if (launchBegins(text, list[i]->launch))
            return static_cast<int>(i);
    }
    return -1;
}
