#pragma once
struct IconMenuItem;

// Edit mode of an icon grid: choosing a cell toggles its check mark, and the
// choices are saved when the grid goes away.
class EditorProvider {
public:
    EditorProvider() = default;
    virtual ~EditorProvider() = default;
    EditorProvider(const EditorProvider &) = delete;
    EditorProvider &operator=(const EditorProvider &) = delete;

    virtual bool isItemChecked(IconMenuItem *item) = 0;
    virtual void switchItemCheckState(IconMenuItem *item) = 0;
    virtual void save() = 0;
};
