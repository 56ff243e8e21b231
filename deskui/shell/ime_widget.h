#pragma once
#include "deskui/shell/orvani_surface.h"

#include <SDL2/SDL_rect.h>
#include <string>
#include <vector>

class Action;

// The images and geometry of one on-screen keyboard.
struct ImeResource {
    const char *mInputBox;
    const char *mKeyFocus;
    const char *mKeyNormal;
    const char *mWideKeyFocus;
    const char *mWideKeyNormal;
    const char *mLettersIcon;
    const char *mSymbolsIcon;
    const char *mDeleteIcon;
    const char *mTipL;
    const char *mTipR;
    const char *mTipX;
    const char *mTipY;
    const char *mOkIcon;
    const char *mSpaceIcon;
    const char *mTipStart;
    const char *mShiftIcon;
    const char *mShiftOnIcon;
    int mInputBoxX;
    int mTextX;
    int mKeyRowsY;
    int mKeyGapX;
    int mKeyGapY;
    int mBottomRowY;
    int mTipOnOk;
    int mKeyboardX;
    int mKeyboardY;
    int mInputBoxW;
    int mKeyboardH; // not used by the widget
};
constexpr int kImeImageCount = 17;

// The keyboard of the full-screen keyboard window.
ImeResource imeWindowResource();

// Key codes of the keys without text.
enum ImeKeyCode {
    IME_KEY_SHIFT = 0,
    IME_KEY_SYMBOLS = 1,
    IME_KEY_SPACE = 39,
    IME_KEY_DELETE = 43,
    IME_KEY_OK = 44,
};

struct ImeKey {
    int mKeyId = -1;
    SDL_Rect mKeyRect = {0, 0, 0, 0};
    std::string mText;
    std::string mShiftText;
    std::string mSymbolText;
    OrvaniSurface *mKeyFocusBg = nullptr;
    OrvaniSurface *mKeyNormalBg = nullptr;
    OrvaniSurface *mIcon = nullptr;
    OrvaniSurface *mTip = nullptr;
    bool mShowTip = false;
};

// The on-screen keyboard: an input box over four rows of character keys
// and a row of five wide keys (shift, symbols, space, delete, OK), driven by
// the d-pad and the face buttons. The typed text goes to an action.
class ImeWidget {
public:
    static constexpr int kMaxTextLength = 127;

    OrvaniSurface *mImages[kImeImageCount] = {}; // owned, in resource order
    int mCurKey = 0;
    char mText[kMaxTextLength + 1] = {};
    int mTextLen = 0;
    std::vector<ImeKey> mKeys;
    bool mShift = false;
    bool mSymbols = false;
    Action *mAction; // not owned, may be null
    std::string mPrompt;
    ImeResource mRes;
    bool mLiveUpdate;
    bool mWrap;
    bool mActive = false;
    // The text is a passphrase: it is drawn as one mark per character.
    bool mMasked = false;

    ImeWidget(ImeResource res, Action *action, int titleId, bool liveUpdate, bool wrap);
    ~ImeWidget();
    ImeWidget(const ImeWidget &) = delete;
    ImeWidget &operator=(const ImeWidget &) = delete;

    void initKey(ImeKey &key, int keyId, OrvaniSurface *focusBg, OrvaniSurface *normalBg, OrvaniSurface *icon,
                 OrvaniSurface *tip, bool showTip);
    int handleKey(int code);
    int handleSelection();
    void moveVertical(bool up);
    int moveHorizontail(bool left);
    void draw();

    const ImeKey &focusedKey() const { return mKeys[static_cast<size_t>(mCurKey)]; }
    // Focuses the first key of that code; false when there is none.
    bool focusKeyCode(int code);

private:
    void buildKeys();
    void toggleShift();
    void toggleSymbols();
    bool appendText(const char *text);
    bool deleteLast();
    int report(bool changed);
    int runAction();
    void drawInputBox();

    std::string mWrappedFor;
    std::vector<std::string> mWrappedLines;
};
