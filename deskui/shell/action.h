#pragma once
// What a row, cell or button does when it is chosen: a small command object
// whose dowork runs on the confirm button and returns a command code to the
// window that holds it.
class Action {
public:
    // The kind of the action, in the numbers of the window types and item
    // kinds (3 app, 47 port, 23 game of an emulator, ...); -1 unless set.
    int mWinType = -1;

    Action() = default;
    virtual ~Action() = default;
    Action(const Action &) = delete;
    Action &operator=(const Action &) = delete;

    virtual int dowork(void *arg) = 0;
    // The X button on the row.
    virtual int dowork2(void *) { return 0; }
    // Opens a detail page for the row; -1 when the action has none.
    virtual int showdetail(void *, int) { return -1; }
    // The row offers a context menu.
    virtual bool showmenu() { return false; }
};
