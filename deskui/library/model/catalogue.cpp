// The catalogue's roots and the walk over their item folders.
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/recent_list.h"
#include "deskui/library/model/show_conf.h"

#include "common/file_helpers.h"
#include "common/logger.h"

#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <mutex>
#include <string>
#include <sys/stat.h>

EmuList gEmuList;
EmuList gBestEmuList;
AppList gAppList;
AppList gPortList;

namespace {

// Calls back with every item folder's parsed config.json; the caller owns
// nothing of it past the call.
void forEachConfig(const char *root, const std::function<void(const char *folder, cJSON *object)> &handle)
{
    oprintf("open %s\n", root);
    DIR *dir = opendir(root);
    if (!dir)
        return;
    while (struct dirent *entry = readdir(dir)) {
        // Skips "." and ".." along with hidden folders.
        if (entry->d_name[0] == '.')
            continue;
        std::string path = std::string(root) + "/" + entry->d_name + "/config.json";
        struct stat st;
        if (stat(path.c_str(), &st) != 0) {
            oprintf("stat %s fail\n", path.c_str());
            continue;
        }
        oprintf("parse %s\n", path.c_str());
        FILE *fp = fopen(path.c_str(), "rbe");
        if (!fp) {
            oprintf("open %s fail\n", path.c_str());
            // A config that cannot be read costs only its own folder; the walk goes on.
            continue;
        }
        char *text = nullptr;
        int rc = loadContent(path.c_str(), fp, &text);
        fclose(fp);
        if (rc != 0) {
            oprintf("load %s fail\n", path.c_str());
            // The buffer is released on failure too; text starts as null, so this holds even if
            // nothing was allocated.
            free(text);
            continue;
        }
        cJSON *object = cJSON_Parse(text);
        // The parsed tree has its own copies of the strings, so the text can go before the handler
        // runs.
        free(text);
        if (!object)
            continue;
        // The object is deleted right after this call, so a handler must copy whatever it keeps.
        handle(entry->d_name, object);
        cJSON_Delete(object);
    }
    closedir(dir);
}

enum class Kind { Apps, Emus };

// One row of the load order. kind tells which type list is cast back to, so the two must agree.
struct CatalogueRoot {
    const char *path;
    Kind kind;
    void *list;
};

} // namespace

int loadListFromDir(EmuList &list, const char *root, EmuHandler handler)
{
    forEachConfig(root, [&](const char *folder, cJSON *object) { handler(list, root, folder, object); });
    return 0;
}

int loadListFromDir(AppList &list, const char *root, AppHandler handler)
{
    forEachConfig(root, [&](const char *folder, cJSON *object) { handler(list, root, folder, object); });
    return 0;
}

int loadAppListFromDir(AppList &list, const char *root)
{
    // Must come before the walk, because the handler asks showOfLabel() for each item it builds.
    loadShowConf(root);
    return loadListFromDir(list, root, handleAppItemList);
}

void loadEmusApps()
{
    loadRecentList();

    // The order matters: a later root replaces an item of an earlier one with
    // the same launch path.
    const CatalogueRoot roots[] = {
        {"/usr/orvani/apps", Kind::Apps, &gAppList},
        {"/mnt/SDCARD/Emus", Kind::Emus, &gEmuList},
        {"/mnt/UDISK/Emus", Kind::Emus, &gEmuList},
        {"/mnt/exUDISK/Emus", Kind::Emus, &gEmuList},
        {"/mnt/SDCARD/Apps", Kind::Apps, &gAppList},
        {"/mnt/UDISK/Apps", Kind::Apps, &gAppList},
        {"/mnt/exUDISK/Apps", Kind::Apps, &gAppList},
        {"/mnt/SDCARD/Best", Kind::Emus, &gBestEmuList},
        {"/mnt/exUDISK/Best", Kind::Emus, &gBestEmuList},
        {"/mnt/SDCARD/Ports", Kind::Apps, &gPortList},
        {"/mnt/exUDISK/Ports", Kind::Apps, &gPortList},
    };
    for (const CatalogueRoot &root : roots) {
        loadShowConf(root.path);
        if (root.kind == Kind::Emus)
            loadListFromDir(*static_cast<EmuList *>(root.list), root.path, handleEmuItemList);
        else
            loadListFromDir(*static_cast<AppList *>(root.list), root.path, handleAppItemList);
    }
}

namespace {
// The same app roots in the same order as in loadEmusApps(); the order decides which of two apps
// with one launch path stays, so both tables must change together.
const char *const kAppRoots[] = {"/usr/orvani/apps", "/mnt/SDCARD/Apps", "/mnt/UDISK/Apps", "/mnt/exUDISK/Apps"};
// Guards sRetiredApps only, as a reload may run on a worker thread.
std::mutex sRetiredLock;
AppList sRetiredApps;
} // namespace

std::atomic<bool> gAppListChanged{false};

void reloadAppList()
{
    {
        std::lock_guard<std::mutex> hold(sRetiredLock);
        for (auto &app : gAppList)
            sRetiredApps.push_back(std::move(app));
    }
    gAppList.clear();
    for (const char *root : kAppRoots)
        loadAppListFromDir(gAppList, root);
    // Set last, so that whoever sees it finds the list already refilled.
    gAppListChanged = true;
}

void releaseRetiredApps()
{
    std::lock_guard<std::mutex> hold(sRetiredLock);
    // Frees the items of every reload since the last release, since they pile up until then.
    sRetiredApps.clear();
}

void clearEmusApps()
{
    {
        // This lock covers the recent list alone; the four lists below have none and depend on the
        // thread rule in the header.
        std::lock_guard<std::recursive_mutex> hold(gRecentListLock);
        gRecentList.clear();
    }
    gAppList.clear();
    gEmuList.clear();
    gBestEmuList.clear();
    gPortList.clear();
}
