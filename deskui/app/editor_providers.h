#pragma once
// Edit mode of the Games, Bests, Apps and Ports tabs: the check mark of a
// cell is the visibility flag of its catalogue entry, and saving writes the
// show.json of every root folder the list draws from.
#include "deskui/library/model/emu_item.h"
#include "deskui/shell/editor_provider.h"

#include <vector>

// The provider over one catalogue list (emulators or apps); Entry is the
// list's item type, which the cells carry as their data.
template <class Entry> class CatalogueEditorProvider : public EditorProvider {
public:
    using List = std::vector<std::unique_ptr<Entry>>;

    explicit CatalogueEditorProvider(List &list) : mList(list) {}
    bool isItemChecked(IconMenuItem *item) override;
    void switchItemCheckState(IconMenuItem *item) override;
    void save() override;

    // The visibility flags in list order, and putting them back.
    std::vector<int> snapshot() const;
    void restore(const std::vector<int> &flags);

private:
    List &mList;
};

// The emulator list or the best-of list.
using EmuEditorProvider = CatalogueEditorProvider<EmuItem>;
// The app list or the port list.
using AppEditorProvider = CatalogueEditorProvider<AppItem>;
