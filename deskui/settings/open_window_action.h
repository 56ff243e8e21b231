#pragma once
// A row that opens another page: a generic list window of a window type
// with a title, built, initialised and pushed on the window stack.
#include "deskui/shell/action.h"

// Opens the list window; set by the part of the menu that builds list
// windows. 0, or -1 while it is not set.
extern int (*gOpenListWindow)(int type, int titleId, void *data);

class OpenWindowAction : public Action {
public:
    OpenWindowAction(int type, int titleId, void *param) : mType(type), mTitleId(titleId), mParam(param) {}
    int dowork(void *arg) override;
    int type() const { return mType; }

private:
    int mType;
    int mTitleId;
    void *mParam; // not owned
};

// A row whose page or action is not part of this build: choosing it only
// says so in the log.
class UnavailableAction : public Action {
public:
    explicit UnavailableAction(const char *what) : mWhat(what) {}
    int dowork(void *arg) override;

private:
    const char *mWhat;
};
