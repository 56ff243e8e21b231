#pragma once
// Edit mode of the Games, Bests, Apps and Ports tabs: the check mark of a
// cell is the visibility flag of its catalogue entry, and saving writes the
// show.json of every root folder the list draws from.
#include "deskui/library/model/emu_item.h"
#include "deskui/shell/editor_provider.h"

#include <vector>

class EmuEditorProvider : public EditorProvider {
public:
    explicit EmuEditorProvider(EmuList &list) : mList(list) {}
    bool isItemChecked(IconMenuItem *item) override;
    void switchItemCheckState(IconMenuItem *item) override;
    void save() override;

    // The visibility flags in list order, and putting them back.
    std::vector<int> snapshot() const;
    void restore(const std::vector<int> &flags);

private:
    EmuList &mList;
};

class AppEditorProvider : public EditorProvider {
public:
    explicit AppEditorProvider(AppList &list) : mList(list) {}
    bool isItemChecked(IconMenuItem *item) override;
    void switchItemCheckState(IconMenuItem *item) override;
    void save() override;

    std::vector<int> snapshot() const;
    void restore(const std::vector<int> &flags);

private:
    AppList &mList;
};
