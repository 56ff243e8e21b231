#pragma once
// What choosing an app or port row means: launching it, or its detail page.
#include "deskui/library/emu_item.h"

#include "deskui/shell/action.h"
#include "deskui/shell/action_picture.h"

class AppAction : public Action, public ActionPicture {
public:
    AppAction(int kind, const AppItem *app, bool allowDetail) : app(app), allowDetail(allowDetail)
    {
        mWinType = kind;
    }
    int dowork(void *item) override;
    int showdetail(void *item, int index) override;
    bool showmenu() override { return true; }
    const AppItem *pictureApp() const override { return app; }

    const AppItem *app; // not owned
    bool allowDetail;
};
