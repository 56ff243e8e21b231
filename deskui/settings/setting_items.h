#pragma once
// The four kinds of row of a settings page. Every row may own an action
// (run when the row is chosen) and points to the page's two row
// backgrounds, which the page owns. Labels are UI string indexes looked up
// at every draw, so a language change shows at once.
#include "deskui/shell/item_drawable.h"

#include <string>

class Action;
class OrvaniSurface;
class SwitchHandler;
class ValueHandler;

class SettingRow : public ItemDrawable {
public:
    Action *mAction = nullptr;             // owned
    OrvaniSurface *mFocusedBg = nullptr;   // the page's
    OrvaniSurface *mNormalBg = nullptr;    // the page's

    SettingRow(Action *action, OrvaniSurface *focusedBg, OrvaniSurface *normalBg)
        : mAction(action), mFocusedBg(focusedBg), mNormalBg(normalBg)
    {
    }
    ~SettingRow() override;

protected:
    // The focused background when focused (and focusable), else the normal one.
    void drawBackground(const SDL_Rect &rect, bool focused);
};

// A label with an optional icon and a value text: action rows and the
// device information rows.
class SettingItem : public SettingRow {
public:
    OrvaniSurface *mIcon = nullptr; // not owned
    int mLabelIndex;                // negative: mLabelText is shown
    std::string mLabelText;
    std::string mValueText;

    SettingItem(Action *action, OrvaniSurface *focusedBg, OrvaniSurface *normalBg, OrvaniSurface *icon,
                int labelIndex, const std::string &labelText, const std::string &valueText)
        : SettingRow(action, focusedBg, normalBg), mIcon(icon), mLabelIndex(labelIndex), mLabelText(labelText),
          mValueText(valueText)
    {
    }
    void draw(SDL_Rect &rect, bool focused) override;
    // The text the label shows now.
    std::string label() const;
};

class SettingSwitchItem : public SettingRow {
public:
    OrvaniSurface *mOnImage = nullptr;  // the page's
    OrvaniSurface *mOffImage = nullptr; // the page's
    int mLabelIndex;
    SwitchHandler *mHandler; // owned, may be null

    SettingSwitchItem(Action *action, OrvaniSurface *focusedBg, OrvaniSurface *normalBg, OrvaniSurface *onImage,
                      OrvaniSurface *offImage, int labelIndex, SwitchHandler *handler)
        : SettingRow(action, focusedBg, normalBg), mOnImage(onImage), mOffImage(offImage), mLabelIndex(labelIndex),
          mHandler(handler)
    {
    }
    ~SettingSwitchItem() override;
    void draw(SDL_Rect &rect, bool focused) override;
    // Toggles on the confirm button, Y, LEFT and RIGHT; takes every key (0),
    // so a switch row never runs an action. The handler may have rebuilt
    // the page (and so deleted this row) by the time it returns.
    int handleEvent(int code) override;
};

// The images a value row draws; the page's.
struct ValueRowImages {
    OrvaniSurface *leftFocused = nullptr;
    OrvaniSurface *leftNormal = nullptr;
    OrvaniSurface *rightFocused = nullptr;
    OrvaniSurface *rightNormal = nullptr;
    OrvaniSurface *textField = nullptr;
};

class SettingValueItem : public SettingRow {
public:
    ValueRowImages mImages;
    int mLabelIndex;
    ValueHandler *mHandler; // owned, may be null
    char mValueText[64] = "";

    SettingValueItem(Action *action, OrvaniSurface *focusedBg, OrvaniSurface *normalBg, const ValueRowImages &images,
                     int labelIndex, ValueHandler *handler)
        : SettingRow(action, focusedBg, normalBg), mImages(images), mLabelIndex(labelIndex), mHandler(handler)
    {
    }
    ~SettingValueItem() override;
    void draw(SDL_Rect &rect, bool focused) override;
    // LEFT and RIGHT step the handler (0); every other key is left to the
    // page (-1), so the confirm button runs the row's action.
    int handleEvent(int code) override;
    // The handler's text, cut to the row's buffer on a character boundary.
    const char *valueText();
};

// An icon alone, or a text where the icon is missing (the language rows).
class SettingIconItem : public SettingRow {
public:
    OrvaniSurface *mIcon; // owned
    std::string mText;

    SettingIconItem(Action *action, OrvaniSurface *focusedBg, OrvaniSurface *normalBg, OrvaniSurface *icon,
                    const std::string &text)
        : SettingRow(action, focusedBg, normalBg), mIcon(icon), mText(text)
    {
    }
    ~SettingIconItem() override;
    void draw(SDL_Rect &rect, bool focused) override;
};
