#include "deskui/app/editor_providers.h"

#include "common/logger.h"
#include "deskui/library/model/show_conf.h"
#include "deskui/shell/icon_menu_item.h"

#include <string>

namespace {
// One show.json per root folder, in the order the roots first appear, each
// with the entries of that root in catalogue order.
template <typename List> void saveByRoot(const List &list)
{
    std::vector<std::string> roots;
    for (const auto &entry : list) {
        bool known = false;
        for (const std::string &root : roots)
            known = known || root == entry->rootDir;
        if (!known)
            roots.push_back(entry->rootDir);
    }
    for (const std::string &root : roots) {
        std::vector<ShowConf> conf;
        for (const auto &entry : list)
            if (entry->rootDir == root)
                conf.push_back({entry->label, entry->show != 0});
        oprintf("save show.json to %s\n", root.c_str());
        saveShowConf(root.c_str(), conf);
    }
}

template <typename List> std::vector<int> flagsOf(const List &list)
{
    std::vector<int> flags;
    for (const auto &entry : list)
        flags.push_back(entry->show);
    return flags;
}

template <typename List> void putFlags(List &list, const std::vector<int> &flags)
{
    // The list is only ever the one the flags were taken from; a list that
    // changed length in between keeps what it has.
    if (flags.size() != list.size())
        return;
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->show = flags[i];
}
} // namespace

bool EmuEditorProvider::isItemChecked(IconMenuItem *item)
{
    return item && item->mData && static_cast<EmuItem *>(item->mData)->show != 0;
}

void EmuEditorProvider::switchItemCheckState(IconMenuItem *item)
{
    if (item && item->mData) {
        EmuItem *emu = static_cast<EmuItem *>(item->mData);
        emu->show = emu->show ? 0 : 1;
    }
}

void EmuEditorProvider::save()
{
    saveByRoot(mList);
}

std::vector<int> EmuEditorProvider::snapshot() const
{
    return flagsOf(mList);
}

void EmuEditorProvider::restore(const std::vector<int> &flags)
{
    putFlags(mList, flags);
}

bool AppEditorProvider::isItemChecked(IconMenuItem *item)
{
    return item && item->mData && static_cast<AppItem *>(item->mData)->show != 0;
}

void AppEditorProvider::switchItemCheckState(IconMenuItem *item)
{
    if (item && item->mData) {
        AppItem *app = static_cast<AppItem *>(item->mData);
        app->show = app->show ? 0 : 1;
    }
}

void AppEditorProvider::save()
{
    saveByRoot(mList);
}

std::vector<int> AppEditorProvider::snapshot() const
{
    return flagsOf(mList);
}

void AppEditorProvider::restore(const std::vector<int> &flags)
{
    putFlags(mList, flags);
}
