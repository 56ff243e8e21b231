#pragma once
// What choosing a game row or a game-folder row of a game list means.
#include "deskui/library/model/emu_item.h"

#include "deskui/shell/action.h"
#include "deskui/shell/action_picture.h"

#include <string>

class EmuAction : public Action, public ActionPicture {
public:
    const EmuItem *emu; // not owned
    std::string imgpath;
    std::string rompath; // the game file, or the folder row's path
    std::string label;   // the shown name
    bool isFile;         // a game that can show details
    int type;            // 0 a game, else the folder row's type
    std::string folder;  // a folder row's stored name (the ppath of its games)
    int launchIndex;     // -1 the emulator's own launch, else its launchlist entry

    EmuAction(const EmuItem *emu, std::string label, std::string rompath, std::string imgpath, int kind, bool isFile,
              int type, int launchIndex);

    // Launches a game (62 on a hand-off); a folder row opens its own list
    // window (0).
    int dowork(void *item) override;
    // The emulator's alternative launchers in a popup (X); 0.
    int dowork2(void *item) override;
    // The game detail window of a game row; -1 for a folder row.
    int showdetail(void *item, int index) override;
    bool showmenu() override { return type == 0; }
    std::string picturePath() const override { return imgpath; }
};
