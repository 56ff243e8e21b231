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

} // namespace

template <class Entry> bool CatalogueEditorProvider<Entry>::isItemChecked(IconMenuItem *item)
{
    return item && item->mData && static_cast<Entry *>(item->mData)->show != 0;
}

template <class Entry> void CatalogueEditorProvider<Entry>::switchItemCheckState(IconMenuItem *item)
{
    if (item && item->mData) {
        Entry *entry = static_cast<Entry *>(item->mData);
        entry->show = entry->show ? 0 : 1;
    }
}

template <class Entry> void CatalogueEditorProvider<Entry>::save()
{
    saveByRoot(mList);
}

template <class Entry> std::vector<int> CatalogueEditorProvider<Entry>::snapshot() const
{
    std::vector<int> flags;
    for (const auto &entry : mList)
        flags.push_back(entry->show);
    return flags;
}

template <class Entry> void CatalogueEditorProvider<Entry>::restore(const std::vector<int> &flags)
{
    // The list is only ever the one the flags were taken from; a list that
    // changed length in between keeps what it has.
    if (flags.size() != mList.size())
        return;
    for (size_t i = 0; i < mList.size(); ++i)
        mList[i]->show = flags[i];
}

template class CatalogueEditorProvider<EmuItem>;
template class CatalogueEditorProvider<AppItem>;
