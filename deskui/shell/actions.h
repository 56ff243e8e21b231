#pragma once
// The general-purpose actions: one that calls a function, two that open a
// popup (a confirm dialog, a progress dialog) through the pending popup list,
// and the bases of the list-wide and per-row actions.
#include "deskui/shell/action.h"

class ListMenu;
class TextMenuItem;

// Works on a whole list (not owned): clear favourites, delete a game...
class MenuAction : public Action {
public:
    explicit MenuAction(ListMenu *menu) : mMenu(menu) {}

protected:
    ListMenu *mMenu;
};

// Works on one row (not owned): add or remove a favourite...
class MenuItemAction : public Action {
public:
    explicit MenuItemAction(TextMenuItem *item) : mItem(item) {}

protected:
    TextMenuItem *mItem;
};

class GeneralAction : public Action {
public:
    // arg is handed to function as it is and not owned.
    GeneralAction(int (*function)(void *), void *arg, bool trace = false)
        : mFunction(function), mArg(arg), mTrace(trace)
    {
    }
    // The function's result for the stored argument; -1 without a function.
    int dowork(void *arg) override;

private:
    int (*mFunction)(void *);
    void *mArg;
    bool mTrace;
};

// Opens a confirm dialog that takes over the confirm action, so it runs once.
class PopupDialogAction : public Action {
public:
    PopupDialogAction(int title, int message, bool flag, Action *confirm)
        : mTitleId(title), mMessage(message), mFlag(flag), mConfirm(confirm)
    {
    }
    ~PopupDialogAction() override;
    // Replaces the pending popups with the dialog; 63.
    int dowork(void *arg) override;

private:
    int mTitleId;
    int mMessage;
    bool mFlag;
    Action *mConfirm;
};

// Starts work under a progress dialog over the screen as it is now.
class PopupProgressAction : public Action {
public:
    // owns: the progress dialog deletes work when it is done.
    PopupProgressAction(int message, Action *work, bool owns) : mMessage(message), mWork(work), mOwns(owns) {}
    ~PopupProgressAction() override;
    // Replaces the pending popups with the running dialog; 63.
    int dowork(void *arg) override;

private:
    int mMessage;
    Action *mWork;
    bool mOwns;
};
