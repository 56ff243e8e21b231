#pragma once
// The picture a list row shows for its action, for actions that have one.
// Actions that launch an app or port, or open a game, also derive from this
// so that a plain list row can find the row's picture without knowing the
// action's class.
#include "deskui/library/emu_item.h"

#include <string>

class ActionPicture {
public:
    virtual ~ActionPicture() = default;
    // The app or port an action of kind 3 or 47 stands for; null otherwise.
    virtual const AppItem *pictureApp() const { return nullptr; }
    // The picture any other action carries (a game's image path), or "".
    virtual std::string picturePath() const { return std::string(); }
};
