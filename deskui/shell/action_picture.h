#pragma once
// The picture a list row shows for its action, for actions that have one.
// Actions that launch an app or port, or open a game, also derive from this
// so that a plain list row can find the row's picture without knowing the
// action's class.
#include <string>

class ActionPicture {
public:
    virtual ~ActionPicture() = default;
    // For an action of kind 3 or 47: the picture of the app or port it
    // stands for, or "".
    virtual std::string appPicturePath() const { return std::string(); }
    // The picture any other action carries (a game's image path), or "".
    virtual std::string picturePath() const { return std::string(); }
};
