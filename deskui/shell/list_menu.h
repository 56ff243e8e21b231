#pragma once
#include <SDL2/SDL_rect.h>
#include <cstdint>
#include <string>
#include <vector>

// Every scrolling list of the menu: a cursor over a count of rows with a
// visible page, and the key handling all lists share (moving, paging, the
// chained fast scroll, confirm and back with the confirm-button swap, the
// list edges). Concrete lists fill in the items and the drawing.
class ListMenu {
public:
    bool mLRPaging = true;          // L and R page up and down
    bool mWrap = true;              // up from the first row goes to the last
    bool mHorizontalPaging = false; // left and right page instead of reporting the edges
    int mCurrPos = 0;
    int mPageStart = 0;
    int mPageEnd = 0;
    std::string mSearchStr;
    SDL_Rect mListRect = {0, 0, 0, 0};
    // Monotonic milliseconds of the last chained direction, so setting the
    // clock never starts or breaks a fast scroll.
    uint64_t mLastDirTime = 0;
    std::vector<int> mDirChain;
    bool mFocused = true;

    ListMenu() = default;
    virtual ~ListMenu() = default;
    ListMenu(const ListMenu &) = delete;
    ListMenu &operator=(const ListMenu &) = delete;

    virtual void restorePos(int pos, int first, int last);
    // Takes one code from the event pump and handles it (handleCode).
    virtual int eventHandling();
    virtual int select() = 0;
    // The row's item (a TextMenuItemProvider* in text lists, an
    // IconMenuItem* in icon grids), or null while it is not there.
    virtual void *getItemByIndex(int index) = 0;
    virtual const char *getImgByIndex(int) { return nullptr; }
    virtual void draw() = 0;
    virtual int getListNum() = 0;
    virtual int moveForward();
    virtual int moveBackward();
    virtual int xselect() { return 0; }
    virtual void refresh() {}
    virtual void removeItem(int) {}
    virtual void clearItemList() {}
    virtual void activate(bool) {}
    virtual int onUnhandledEvent(int) { return -1; }
    virtual void search(const char *) {}
    virtual int pageUp();
    virtual int pageDown();

    // The shared handling of one command code; eventHandling feeds it.
    int handleCode(int code);

    // Read for the chain's timing; tests put their own clock here.
    static uint64_t (*sDirClock)();

    // Directions chained at most this far apart count as one fast scroll.
    static constexpr uint64_t kChainGapMs = 199;
    // From this many chained codes on, up and down page instead of moving.
    static constexpr size_t kChainPaging = 11;
    static constexpr int kPageRows = 6;

private:
    void chainDirection(int code);
};

// The confirm-button swap (setting slot 19): true when code confirms.
bool isConfirmCode(int code);
// True when code is the back button under that swap: A or B, whichever does
// not confirm.
bool isBackCode(int code);
