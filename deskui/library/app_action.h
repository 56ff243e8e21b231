#pragma once
// What choosing an app or port row means: launching it, or its detail page.
#include "deskui/library/model/emu_item.h"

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
    std::string appPicturePath() const override
    {
        if (!app)
            return std::string();
        return app->icontop.empty() ? app->icon : app->icontop;
    }

    const AppItem *app; // not owned
    bool allowDetail;
};
