/*
 * Runs an on-screen keyboard: it lays the keys out in one flat list, moves a focus index through
 * it, edits a fixed text buffer and hands the text to an action. Button codes enter through
 * handleKey, which moves the focus, edits directly, or passes a confirm to handleSelection for the
 * focused key. With live update the action runs after each successful edit; without it, the action
 * waits for OK or START. The shift and symbols flags are shared by typing and drawing, so the
 * labels on screen match what is typed.
 */
#include "deskui/shell/ime_widget.h"

#include "common/logger.h"
#include "deskui/shell/action.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/ime_layout.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/list_menu.h"
#include "deskui/shell/text.h"
#include "deskui/shell/theme.h"

#include <algorithm>
#include <cstring>

namespace {
// The order is shared with the names array in the constructor, because these values index mImages.
// A new image needs the same position in both and a larger kImeImageCount.
enum ImageSlot {
    IMG_INPUT_BOX,
    IMG_KEY_FOCUS,
    IMG_KEY_NORMAL,
    IMG_WIDE_FOCUS,
    IMG_WIDE_NORMAL,
    IMG_LETTERS,
    IMG_SYMBOLS,
    IMG_DELETE,
    IMG_TIP_L,
    IMG_TIP_R,
    IMG_TIP_X,
    IMG_TIP_Y,
    IMG_OK,
    IMG_SPACE,
    IMG_TIP_START,
    IMG_SHIFT,
    IMG_SHIFT_ON,
};
// The key sizes of the built-in theme, for a theme that lacks the images.
constexpr int kFallbackKeyW = 116, kFallbackKeyH = 80;
// A wide key covers two narrow ones and the 4 pixel gap of the window layout: 116 + 4 + 116 = 236.
constexpr int kFallbackWideW = 236, kFallbackWideH = 80;
constexpr int kInputBoxFallbackH = 70;
const char kMaskMark[] = "*";

void renderAt(OrvaniSurface *surface, int x, int y)
{
    // An image that could not be loaded is skipped, so the rest of the keyboard still appears.
    if (!surface)
        return;
    SDL_Rect at = {x, y, 0, 0};
    surface->render(nullptr, &at, true);
}

int widthOf(OrvaniSurface *surface, int fallback)
{
    return surface ? surface->getWidth() : fallback;
}

int heightOf(OrvaniSurface *surface, int fallback)
{
    return surface ? surface->getHeight() : fallback;
}
} // namespace

ImeResource imeWindowResource()
{
    // The values are positional and must follow the field order of ImeResource. The numbers fit
    // together with the fallback key sizes: ten keys and nine gaps give 10 * 116 + 9 * 4 = 1196,
    // the input box width, and so do five wide keys, 5 * 236 + 4 * 4. Four rows from 100 end at
    // 100 + 4 * 80 + 3 * 4 = 432, so the wide row starts one gap lower, at 436.
    return ImeResource{
        "skin/input-wifi-assword.png",
        "skin/bg-wifi-button-01-selected.png",
        "skin/bg-wifi-button-01-unselect.png",
        "skin/bg-wifi-button-02-selected.png",
        "skin/bg-wifi-button-02-unselect.png",
        "skin/ic-abc.png",
        "skin/ic-symbol.png",
        "skin/ic-delete.png",
        "skin/button-tips-L.png",
        "skin/button-tips-R.png",
        "skin/button-tips-X.png",
        "skin/button-tips-Y.png",
        "skin/ic-OK.png",
        "skin/ic-space.png",
        "skin/button-tips-START.png",
        "skin/ic-shift.png",
        "skin/ic-shift-active.png",
        0,
        20,
        100,
        4,
        4,
        436,
        1,
        42,
        110,
        1196,
        516,
    };
}

// The images must be loaded before buildKeys, which takes key sizes from them and copies their
// pointers into the keys. The action is only borrowed and has to outlive the widget.
ImeWidget::ImeWidget(ImeResource res, Action *action, int titleId, bool liveUpdate, bool wrap)
    : mAction(action), mPrompt(getLangStr(titleId)), mRes(res), mLiveUpdate(liveUpdate), mWrap(wrap)
{
    // Same order as ImageSlot.
    const char *names[kImeImageCount] = {
        res.mInputBox, res.mKeyFocus,    res.mKeyNormal, res.mWideKeyFocus, res.mWideKeyNormal, res.mLettersIcon,
        res.mSymbolsIcon, res.mDeleteIcon, res.mTipL,    res.mTipR,         res.mTipX,          res.mTipY,
        res.mOkIcon,    res.mSpaceIcon,  res.mTipStart,  res.mShiftIcon,    res.mShiftOnIcon,
    };
    const char *theme = gThemePath ? gThemePath : "../res/";
    for (int i = 0; i < kImeImageCount; ++i)
        mImages[i] = LoadOrvaniSurface(theme, names[i]);
    buildKeys();
    mActive = true;
}

ImeWidget::~ImeWidget()
{
    // Only mImages owns the surfaces. The keys hold copies of these pointers and must not delete
    // them.
    for (OrvaniSurface *&image : mImages) {
        delete image;
        image = nullptr;
    }
}

void ImeWidget::initKey(ImeKey &key, int keyId, OrvaniSurface *focusBg, OrvaniSurface *normalBg,
                        OrvaniSurface *icon, OrvaniSurface *tip, bool showTip)
{
    key.mKeyId = keyId;
    key.mKeyFocusBg = focusBg;
    key.mKeyNormalBg = normalBg;
    key.mIcon = icon;
    key.mTip = tip;
    key.mShowTip = showTip;
    // A code without text leaves the three strings empty, and draw takes an empty mText as the
    // sign of an icon key.
    if (const ImeKeyTexts *texts = imeKeyTexts(keyId)) {
        key.mText = texts->normal;
        key.mShiftText = texts->shift;
        key.mSymbolText = texts->symbol;
    }
}

void ImeWidget::buildKeys()
{
    // The unselected images set the cell size for the whole grid, so the focused images should
    // have the same size to stay aligned.
    const int W = widthOf(mImages[IMG_KEY_NORMAL], kFallbackKeyW);
    const int H = heightOf(mImages[IMG_KEY_NORMAL], kFallbackKeyH);
    const int w = widthOf(mImages[IMG_WIDE_NORMAL], kFallbackWideW);
    const int h = heightOf(mImages[IMG_WIDE_NORMAL], kFallbackWideH);
    mKeys.clear();
    for (int r = 0; r < 4; ++r) {
        // Filling row by row puts the key of row r and column c at index r * 10 + c, with the wide
        // keys following at 40 to 44. The initial focus, index 0, is therefore code 6, the digit
        // 1.
        for (int c = 0; c < kImeColumns; ++c) {
            ImeKey key;
            initKey(key, sVerticalGroup[c][r], mImages[IMG_KEY_FOCUS], mImages[IMG_KEY_NORMAL], nullptr, nullptr,
                    false);
            // With the window layout and fallback sizes, row 1 and column 2 give x = 42 + 2 * 120
            // = 282 and y = 110 + 100 + 84 = 294.
            key.mKeyRect = {mRes.mKeyboardX + c * (W + mRes.mKeyGapX),
                            mRes.mKeyboardY + mRes.mKeyRowsY + r * (H + mRes.mKeyGapY), W, H};
            mKeys.push_back(key);
        }
    }
    // The shift and symbols keys start with the icons of their off state, matching the initial
    // flags. The toggles replace these icons later.
    const struct {
        int code, icon, tip;
        bool showTip;
    } wide[] = {
        {IME_KEY_SHIFT, IMG_SHIFT, IMG_TIP_L, true},      {IME_KEY_SYMBOLS, IMG_LETTERS, IMG_TIP_R, true},
        {IME_KEY_SPACE, IMG_SPACE, IMG_TIP_X, true},      {IME_KEY_DELETE, IMG_DELETE, IMG_TIP_Y, true},
        {IME_KEY_OK, IMG_OK, IMG_TIP_START, mRes.mTipOnOk != 0},
    };
    for (int i = 0; i < 5; ++i) {
        ImeKey key;
        initKey(key, wide[i].code, mImages[IMG_WIDE_FOCUS], mImages[IMG_WIDE_NORMAL], mImages[wide[i].icon],
                mImages[wide[i].tip], wide[i].showTip);
        key.mKeyRect = {mRes.mKeyboardX + i * (w + mRes.mKeyGapX), mRes.mKeyboardY + mRes.mBottomRowY, w, h};
        mKeys.push_back(key);
    }
}

// When no key has the code, the focus stays where it was.
bool ImeWidget::focusKeyCode(int code)
{
    for (size_t i = 0; i < mKeys.size(); ++i) {
        if (mKeys[i].mKeyId == code) {
            mCurKey = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// Shift is a lock: typing a character does not release it. The icon is stored in the key, so it
// has to be changed along with the flag.
void ImeWidget::toggleShift()
{
    mShift = !mShift;
    for (ImeKey &key : mKeys)
        if (key.mKeyId == IME_KEY_SHIFT)
            key.mIcon = mImages[mShift ? IMG_SHIFT_ON : IMG_SHIFT];
}

// The shift flag is kept while symbols are on, so leaving the symbol layer returns to the letter
// case used before.
void ImeWidget::toggleSymbols()
{
    mSymbols = !mSymbols;
    for (ImeKey &key : mKeys)
        if (key.mKeyId == IME_KEY_SYMBOLS)
            key.mIcon = mImages[mSymbols ? IMG_SYMBOLS : IMG_LETTERS];
}

bool ImeWidget::appendText(const char *text)
{
    size_t length = strlen(text);
    // Text is added whole or not at all. At length 126 one more character fits, giving 127 and
    // leaving the last byte for the terminator; at 127 the edit is refused.
    if (length == 0 || mTextLen + static_cast<int>(length) > kMaxTextLength)
        return false;
    memcpy(mText + mTextLen, text, length);
    mTextLen += static_cast<int>(length);
    mText[mTextLen] = '\0';
    return true;
}

bool ImeWidget::deleteLast()
{
    if (mTextLen <= 0)
        return false;
    // The keys type single-byte characters, so removing one byte removes one character.
    mText[--mTextLen] = '\0';
    return true;
}

int ImeWidget::runAction()
{
    // The text may be a passphrase: its length is all the log learns.
    oprintf("ImeWindow action (%d characters)\n", mTextLen);
    return mAction ? mAction->dowork(mText) : CODE_KEYBOARD_TEXT_CHANGED;
}

// An edit that was refused, such as deleting from empty text, does not run the action again.
int ImeWidget::report(bool changed)
{
    if (changed && mLiveUpdate && mAction)
        return mAction->dowork(mText);
    return CODE_KEYBOARD_TEXT_CHANGED;
}

int ImeWidget::handleSelection()
{
    const ImeKey &key = focusedKey();
    switch (key.mKeyId) {
    case IME_KEY_DELETE:
        return report(deleteLast());
    case IME_KEY_SPACE:
        return report(appendText(" "));
    case IME_KEY_SHIFT:
        toggleShift();
        return CODE_KEYBOARD_TEXT_CHANGED;
    case IME_KEY_SYMBOLS:
        toggleSymbols();
        return CODE_KEYBOARD_TEXT_CHANGED;
    case IME_KEY_OK:
        // In live mode the action has already received the text after each edit, so OK has nothing
        // left to submit.
        if (mLiveUpdate) {
            oprintf("ImeWindow action (%d characters)\n", mTextLen);
            return CODE_KEYBOARD_TEXT_CHANGED;
        }
        return runAction();
    default:
        break;
    }
    // Symbols win over shift: the key for "a" types "~" with symbols on, whether shift is on or
    // not. draw picks its labels by the same rule.
    const std::string &layer = mSymbols ? key.mSymbolText : (mShift ? key.mShiftText : key.mText);
    if (layer.empty())
        return CODE_KEYBOARD_TEXT_CHANGED;
    const char typed[2] = {layer[0], '\0'};
    const bool changed = appendText(typed);
    if (changed && !mSymbols && !mShift)
        oprintf("ImeWindow str %p: %d\n", static_cast<void *>(mText), mTextLen);
    return report(changed);
}

// Moves by key code through the column table, not by screen position. A wide key belongs to two
// columns and resolves to the left one, so going down from "(" in column 7 reaches delete, and
// going up again reaches "m" in column 6.
void ImeWidget::moveVertical(bool up)
{
    const int code = focusedKey().mKeyId;
    int column = -1;
    for (int c = 0; c < kImeColumns && column < 0; ++c)
        for (int r = 0; r < kImeRows; ++r)
            if (sVerticalGroup[c][r] == code) {
                column = c;
                break;
            }
    if (column < 0)
        return;
    std::vector<int> list(sVerticalGroup[column], sVerticalGroup[column] + kImeRows);
    // The appended OK makes an upward move from the top row wrap to OK in any column. From code 6
    // the list is 6, 16, 26, 35, 0, 44, so up gives 44, while down from shift (code 0) uses the
    // list without the extra entry and returns to 6.
    if (up || column == kImeColumns - 1)
        list.push_back(IME_KEY_OK);
    size_t at = 0;
    // The code was found in this column above, so the search ends inside the list.
    while (list[at] != code)
        ++at;
    int target;
    if (up)
        target = at == 0 ? list.back() : list[at - 1];
    else
        target = at + 1 == list.size() ? list.front() : list[at + 1];
    focusKeyCode(target);
}

// Returns 0 after a move, or -1 at the end of a row without wrapping, where the focus stays put
// and handleKey reports the edge to its caller.
int ImeWidget::moveHorizontail(bool left)
{
    // Keys of one row share the same y, and buildKeys adds them from left to right, so the
    // collected indexes are in screen order. With wrapping, right from index 9 goes to index 0.
    const int y = focusedKey().mKeyRect.y;
    std::vector<int> row;
    for (size_t i = 0; i < mKeys.size(); ++i)
        if (mKeys[i].mKeyRect.y == y)
            row.push_back(static_cast<int>(i));
    size_t at = 0;
    while (row[at] != mCurKey)
        ++at;
    if (left) {
        if (at > 0)
            mCurKey = row[at - 1];
        else if (mWrap)
            mCurKey = row.back();
        else
            return -1;
    } else {
        if (at + 1 < row.size())
            mCurKey = row[at + 1];
        else if (mWrap)
            mCurKey = row.front();
        else
            return -1;
    }
    return 0;
}

// Returns -1 when the caller has nothing more to do, which includes any key sent while the widget
// is inactive. Other results are an edge code, CODE_BACK, or what the selection or the action
// returned.
int ImeWidget::handleKey(int code)
{
    if (!mActive)
        return -1;
    switch (code) {
    case CODE_UP:
    case CODE_DOWN:
        moveVertical(code == CODE_UP);
        return -1;
    case CODE_LEFT:
        return moveHorizontail(true) == -1 ? CODE_LIST_LEFT_EDGE : -1;
    case CODE_RIGHT:
        return moveHorizontail(false) == -1 ? CODE_LIST_RIGHT_EDGE : -1;
    case CODE_A:
    case CODE_B:
        // isConfirmCode decides which of the two buttons selects; the other one means back.
        return isConfirmCode(code) ? handleSelection() : CODE_BACK;
    case CODE_X: {
        // A shortcut for the space key from any focus. Unlike handleSelection it returns -1, not
        // CODE_KEYBOARD_TEXT_CHANGED, when no action runs.
        bool changed = appendText(" ");
        return changed && mLiveUpdate && mAction ? mAction->dowork(mText) : -1;
    }
    case CODE_Y: {
        bool changed = deleteLast();
        return changed && mLiveUpdate && mAction ? mAction->dowork(mText) : -1;
    }
    case CODE_START:
        // START submits the text whichever key has the focus, except in live mode, where it is
        // ignored.
        if (mLiveUpdate)
            return -1;
        oprintf("ImeWindow action (%d characters)\n", mTextLen);
        return mAction ? mAction->dowork(mText) : -1;
    case CODE_L:
        toggleShift();
        return -1;
    case CODE_R:
        toggleSymbols();
        return -1;
    default:
        return -1;
    }
}

void ImeWidget::drawInputBox()
{
    OrvaniSurface *box = mImages[IMG_INPUT_BOX];
    const int x = mRes.mKeyboardX + mRes.mInputBoxX;
    const int y = mRes.mKeyboardY;
    const int h = box ? box->getHeight() : kInputBoxFallbackH;
    if (box) {
        SDL_Rect at = {x, y, mRes.mInputBoxW, h};
        box->render(nullptr, &at);
    }
    if (!gListFontTxt || mTextLen == 0)
        return;

    std::string shown;
    if (mMasked) {
        for (int i = 0; i < mTextLen; ++i)
            shown += kMaskMark;
    } else {
        shown.assign(mText, static_cast<size_t>(mTextLen));
    }
    // Lines are measured only when the text changes, not every frame.
    if (shown != mWrappedFor) {
        // For masked text the cache is compared with the marks, so it depends on the length alone.
        mWrappedFor = shown;
        mWrappedLines.clear();
        // The text margin is kept on both sides: 1196 - 2 * 20 = 1156 pixels in the window layout.
        const int budget = mRes.mInputBoxW - 2 * mRes.mTextX;
        std::string line;
        for (char ch : shown) {
            std::string longer = line + ch;
            int width = 0;
            TTF_SizeUTF8(gListFontTxt, longer.c_str(), &width, nullptr);
            // The character that overflows starts the next line. The test for an empty line keeps
            // a character wider than the whole box from pushing an empty line before it.
            if (width > budget && !line.empty()) {
                mWrappedLines.push_back(line);
                line = std::string(1, ch);
            } else {
                line = longer;
            }
        }
        mWrappedLines.push_back(line);
    }
    // The end of the text is where typing goes on: when the lines do not all
    // fit the box, the last ones are shown.
    const int lineH = TTF_FontHeight(gListFontTxt);
    // The inner max avoids a division by zero and the outer one shows at least one line. With a 70
    // pixel box and 30 pixel lines, two fit; of three wrapped lines the first is dropped, and the
    // rest start (70 - 60) / 2 = 5 pixels below the top of the box.
    const int fit = std::max(1, h / std::max(lineH, 1));
    const size_t first = mWrappedLines.size() > static_cast<size_t>(fit) ? mWrappedLines.size() - fit : 0;
    const int shownLines = static_cast<int>(mWrappedLines.size() - first);
    int lineY = y + (h - shownLines * lineH) / 2;
    for (size_t i = first; i < mWrappedLines.size(); ++i, lineY += lineH)
        DrawString(gListFontTxt, SDL_Rect{mRes.mKeyboardX + mRes.mTextX, lineY, mRes.mInputBoxW, lineH},
                   mWrappedLines[i].c_str(), gListColorTxt, ALIGN_LEFT_TOP);
}

void ImeWidget::draw()
{
    drawInputBox();
    const int wideW = widthOf(mImages[IMG_WIDE_NORMAL], kFallbackWideW);
    for (size_t i = 0; i < mKeys.size(); ++i) {
        const ImeKey &key = mKeys[i];
        // An inactive widget shows no key as focused, though it remembers mCurKey.
        const bool focused = mActive && static_cast<int>(i) == mCurKey;
        renderAt(focused ? key.mKeyFocusBg : key.mKeyNormalBg, key.mKeyRect.x, key.mKeyRect.y);
        const SDL_Rect &r = key.mKeyRect;
        if (key.mText.empty()) {
            if (key.mShowTip) {
                // The icon is centred in the left half and the button tip in the right. In a 236
                // pixel key each half is 118, so a 40 pixel icon starts 39 pixels from the left
                // edge.
                const int half = wideW / 2;
                if (key.mIcon)
                    renderAt(key.mIcon, r.x + (half - key.mIcon->getWidth()) / 2,
                             r.y + (r.h - key.mIcon->getHeight()) / 2);
                if (key.mTip)
                    renderAt(key.mTip, r.x + half + (half - key.mTip->getWidth()) / 2,
                             r.y + (r.h - key.mTip->getHeight()) / 2);
            } else {
                // Without mShowTip the tip is not hidden but stacked: the icon sits 12 pixels
                // below the top of the key, and the tip 18 pixels below the icon.
                int iconBottom = r.y + 12;
                if (key.mIcon) {
                    renderAt(key.mIcon, r.x + (r.w - key.mIcon->getWidth()) / 2, r.y + 12);
                    iconBottom += key.mIcon->getHeight();
                }
                if (key.mTip)
                    renderAt(key.mTip, r.x + (r.w - key.mTip->getWidth()) / 2, iconBottom + 18);
            }
            continue;
        }
        const std::string &text = mSymbols ? key.mSymbolText : (mShift ? key.mShiftText : key.mText);
        DrawString(gListFontTxt, r, text.c_str(), gListColorTxt, ALIGN_CENTER);
    }
}
