#pragma once
// A row that opens another page: a window of a window type with a title,
// built through the window registry, initialised and pushed on the stack.
#include "deskui/shell/action.h"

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
