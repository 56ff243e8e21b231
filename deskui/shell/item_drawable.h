#pragma once
#include <SDL2/SDL_rect.h>

// A row that draws itself (settings, Wi-Fi and Bluetooth rows) and may take
// keys of its own.
class ItemDrawable {
public:
    ItemDrawable() = default;
    virtual ~ItemDrawable() = default;
    ItemDrawable(const ItemDrawable &) = delete;
    ItemDrawable &operator=(const ItemDrawable &) = delete;

    virtual void draw(SDL_Rect &rect, bool focused) = 0;
    virtual bool focusable() { return true; }
    virtual int handleEvent(int) { return -1; }
};
