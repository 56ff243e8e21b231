/*
 * Draws the rows of a settings page and answers the keys the page offers them. A draw paints the
 * background, finds the column where the icon, value, switch or arrows begin, and clips the label
 * before it. Switch and value rows keep no state of their own: a key goes to the handler, and the
 * next draw asks the handler again. The result of handleEvent tells the page whether the key was
 * used up (0) or is still free for the row's action (-1). Destroying a row saves and deletes its
 * handler and deletes its action, while the backgrounds stay with the page.
 */
#include "deskui/settings/setting_items.h"

#include "common/logger.h"
#include "common/settings_store.h"
#include "deskui/settings/setting_handler.h"
#include "deskui/shell/action.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/orvani_surface.h"
#include "deskui/shell/text.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kLabelX = 40;
constexpr int kValueMargin = 25;
constexpr int kSwitchX = 1150;
constexpr int kLeftArrowX = 745;
constexpr int kRightArrowX = 1173;
constexpr int kFieldWidth = 500;
constexpr int kPlainValueMargin = 40;
constexpr int kIconX = 10;
// Between a label's end and what follows it in the row.
constexpr int kLabelGap = 20;

// Draws an image at x, centred vertically in the row.
void drawCentredAt(OrvaniSurface *image, int x, const SDL_Rect &row)
{
    if (!image)
        return;
    // A 60 pixel high image in an 80 pixel row at y 100 lands at y 110.
    SDL_Rect at = {x, row.y + (row.h - image->getHeight()) / 2, image->getWidth(), image->getHeight()};
    image->render(nullptr, &at, true);
}

// The label from the row's x + 40 up to the screen column right, cut
// there: a long name never runs over what follows it or off the row.
void drawLabel(const SDL_Rect &row, const char *text, int right)
{
    SDL_Rect at = {row.x + kLabelX, row.y, right - (row.x + kLabelX), row.h};
    DrawStringClipped(gListFontTxt, at, text, gListColorTxt, ALIGN_LEFT_MIDDLE);
}

int rowEnd(const SDL_Rect &row)
{
    return row.x + row.w - kValueMargin;
}

int textWidth(const char *text)
{
    return DrawString(gListFontTxt, SDL_Rect{0, 0, 0, 0}, text, gListColorTxt, false, true);
}

// Cuts text to fit size bytes with its terminator, never inside a character.
void copyWhole(char *out, size_t size, const char *text)
{
    // The size must be at least 1, since size - 1 would wrap at 0.
    size_t length = strlen(text);
    if (length >= size) {
        length = size - 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. With size 64 and a three-byte
        // character at bytes 62 to 64, the cut starts at 63, steps back to the lead byte at 62 and
        // drops the whole character.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    memcpy(out, text, length);
    out[length] = '\0';
}
} // namespace

SettingRow::~SettingRow()
{
    delete mAction;
}

void SettingRow::drawBackground(const SDL_Rect &rect, bool focused)
{
    // A row that cannot take the focus, or a page without the focused image, falls back to the
    // normal background.
    OrvaniSurface *bg = focused && mFocusedBg && focusable() ? mFocusedBg : mNormalBg;
    drawCentredAt(bg, rect.x, rect);
}

std::string SettingItem::label() const
{
    return mLabelIndex >= 0 ? getLangStr(mLabelIndex) : mLabelText;
}

void SettingItem::draw(SDL_Rect &rect, bool focused)
{
    drawBackground(rect, focused);
    const int end = rowEnd(rect);
    int labelEnd = end;
    if (mIcon) {
        int iconX = end - mIcon->getWidth();
        drawCentredAt(mIcon, iconX, rect);
        labelEnd = iconX - kLabelGap;
    }
    if (!mValueText.empty()) {
        // The value keeps at most the right half of the text's room.
        const int textStart = rect.x + kLabelX;
        // In a row at x 0 and 1225 wide, the text's room runs from 40 to 1200 and its middle is
        // 620. A value 200 wide starts at 1000; one 900 wide would start at 300, so it is held at
        // 620 and clipped, and the label ends at 600.
        int valueX = std::max(end - textWidth(mValueText.c_str()), textStart + (end - textStart) / 2);
        SDL_Rect at = {valueX, rect.y, end - valueX, rect.h};
        DrawStringClipped(gListFontTxt, at, mValueText.c_str(), gListColorTxt, ALIGN_RIGHT_MIDDLE);
        labelEnd = std::min(labelEnd, valueX - kLabelGap);
    }
    drawLabel(rect, label().c_str(), labelEnd);
}

SettingSwitchItem::~SettingSwitchItem()
{
    if (mHandler) {
        // The handler's last call; it must come before the delete, and it happens whenever the
        // page frees its rows, not only when a value changed.
        mHandler->saveValue();
        delete mHandler;
    }
}

void SettingSwitchItem::draw(SDL_Rect &rect, bool focused)
{
    drawBackground(rect, focused);
    // Both images are required: with one missing no switch is drawn in either state, and the label
    // gets the full width.
    const bool drawsSwitch = mHandler && mOnImage && mOffImage;
    drawLabel(rect, getLangStr(mLabelIndex), drawsSwitch ? rect.x + kSwitchX - kLabelGap : rowEnd(rect));
    if (drawsSwitch)
        drawCentredAt(mHandler->getValue() ? mOnImage : mOffImage, rect.x + kSwitchX, rect);
}

int SettingSwitchItem::handleEvent(int code)
{
    // Even without a handler the key counts as taken, so the page does not go on to the row's
    // action.
    if (!mHandler)
        return 0;
    // The swap setting exchanges A and B, so the confirm button is looked up at each key.
    int confirm = GetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP) == 0 ? CODE_A : CODE_B;
    if (code == confirm || code == CODE_Y || code == CODE_LEFT || code == CODE_RIGHT) {
        SwitchHandler *handler = mHandler;
        // setValue may rebuild the page's rows, this one included: nothing
        // of the row is touched after it.
        handler->setValue(!handler->getValue());
    }
    return 0;
}

SettingValueItem::~SettingValueItem()
{
    if (mHandler) {
        mHandler->saveValue();
        delete mHandler;
    }
}

const char *SettingValueItem::valueText()
{
    // The handler's text is valid only until its next call, so the row keeps its own copy.
    copyWhole(mValueText, sizeof mValueText, mHandler ? mHandler->getShowValue() : "");
    return mValueText;
}

void SettingValueItem::draw(SDL_Rect &rect, bool focused)
{
    drawBackground(rect, focused);
    std::string label = getLangStr(mLabelIndex);
    // The row has a single line, so the label's first line break becomes a space; the change is
    // made in a local copy of the string.
    size_t lineBreak = label.find('\n');
    if (lineBreak != std::string::npos)
        label[lineBreak] = ' ';
    drawLabel(rect, label.c_str(), mHandler ? rect.x + kLeftArrowX - kLabelGap : rowEnd(rect));
    if (!mHandler)
        return;
    // The order matters: the field image starts at the left arrow's column, so the arrows have to
    // be drawn over it.
    if (focused) {
        drawCentredAt(mImages.textField, rect.x + kLeftArrowX, rect);
        drawCentredAt(mImages.leftFocused, rect.x + kLeftArrowX, rect);
        drawCentredAt(mImages.rightFocused, rect.x + kRightArrowX, rect);
    } else {
        drawCentredAt(mImages.leftNormal, rect.x + kLeftArrowX, rect);
        drawCentredAt(mImages.rightNormal, rect.x + kRightArrowX, rect);
    }
    const char *text = valueText();
    // The presence of the field image, not the focus, decides the alignment, so the text keeps its
    // place when the focus comes and goes. With the image it is centred in the 500 pixels from
    // column 745; without, it ends 40 pixels before the row's end.
    if (mImages.textField) {
        SDL_Rect at = {rect.x + kLeftArrowX, rect.y, kFieldWidth, rect.h};
        DrawStringClipped(gListFontTxt, at, text, gListColorTxt, ALIGN_CENTER);
    } else {
        SDL_Rect at = {rect.x + kLeftArrowX, rect.y, rect.w - kPlainValueMargin - kLeftArrowX, rect.h};
        DrawStringClipped(gListFontTxt, at, text, gListColorTxt, ALIGN_RIGHT_MIDDLE);
    }
}

int SettingValueItem::handleEvent(int code)
{
    if ((code == CODE_LEFT || code == CODE_RIGHT) && mHandler) {
        oprintf("mValueChanger %p changeValue %d\n", static_cast<void *>(mHandler), code);
        mHandler->changeValue(code);
        return 0;
    }
    return -1;
}

SettingIconItem::~SettingIconItem()
{
    // One surface must not be given to two such rows, as each would delete it.
    delete mIcon;
}

void SettingIconItem::draw(SDL_Rect &rect, bool focused)
{
    drawBackground(rect, focused);
    if (mIcon)
        drawCentredAt(mIcon, rect.x + kIconX, rect);
    else
        drawLabel(rect, mText.c_str(), rowEnd(rect));
}
