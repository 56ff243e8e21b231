#pragma once
// One game, app or port shown large: its picture, its number in the list
// below, its name over up to four lines and its favourite mark. UP and DOWN
// step through the list below; the confirm key launches.
#include "deskui/shell/list_menu.h"
#include "deskui/shell/orvani_surface.h"
#include "deskui/shell/window.h"

#include <string>
#include <vector>

class GameDetailWindow : public OrvanisWindow {
public:
    static constexpr int kTitle = 84;

    GameDetailWindow(std::string name, std::string secondary, std::string gamePath, std::string thumbPath, int index,
                     int kind, bool favourite);
    ~GameDetailWindow() override;

    int eventHandling() override;
    int draw() override;
    void quit() override;
    void init() override;
    void saveState(cJSON *obj) override;
    void restoreState(cJSON *obj) override;
    void refresh() override;

    // The code for one command code (eventHandling feeds it).
    int handleCode(int code);
    void setBackground(std::string background, std::string colour, std::string effect);
    // Refills the details from a row of the list below.
    void resetDetails(void *item, int index);

    std::string mName;
    std::string mSecondary;
    std::string mThumbPath;
    std::string mGamePath;
    std::vector<std::string> mNameLines;
    int mIndex;
    int mKind;
    bool mFavourite;
    OrvaniSurface *mThumb = nullptr;
    OrvaniSurface *mStar = nullptr;
    ListMenu *mParentList = nullptr; // not owned
    std::string mBackground;
    std::string mThemeColour;
    std::string mLedEffect;

private:
    void loadThumb();
    void loadImages();
    void freeImages();
    int launch();
    void followList();
    // False while the list's cursor is on another row than the one shown.
    bool showsListCursor() const;
};

// Loads the window's pictures, pushes it on the window stack and returns 0.
int pushDetailWindow(GameDetailWindow *window);
// RIGHT leaving a list row opens the row's detail page (games, apps and
// ports); -1 when the row has none.
int showCursorDetail(ListMenu *list);
