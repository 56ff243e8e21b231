#pragma once
#include "deskui/shell/orvani_surface.h"

#include <SDL2/SDL_ttf.h>
#include <string>

struct ThemeItem;

// The thirteen theme fonts (null when their file cannot be opened).
extern TTF_Font *gNavFont;
extern TTF_Font *gNavFontIcon;
extern TTF_Font *gListFontTxt;
extern TTF_Font *gListFontSubtxt;
extern TTF_Font *gListFontLarge;
extern TTF_Font *gListFontHuge;
extern TTF_Font *gListFontTxtSel;
extern TTF_Font *gListFontSubtxtSel;
extern TTF_Font *gStatFont;
extern TTF_Font *gMenuFont;
extern TTF_Font *gPopupFontTitle;
extern TTF_Font *gPopupFontTxt;
extern TTF_Font *gPopupFontBtn;
constexpr int kThemeFontCount = 13;
// In the order above, which is the order of a theme's sizes.
extern TTF_Font **const gThemeFonts[kThemeFontCount];
extern const char *const kThemeFontKeys[kThemeFontCount];
extern const int kThemeFontDefaultSizes[kThemeFontCount];

// The fifteen theme colours.
extern SDL_Color gNavColorTxt;
extern SDL_Color gNavColorTxtSel;
extern SDL_Color gNavColorIcon;
extern SDL_Color gListColorTxt;
extern SDL_Color gListColorSubtxt;
extern SDL_Color gListColorSeq;
extern SDL_Color gSettingLabelColor;
extern SDL_Color gStatColorTxt;
extern SDL_Color gStatColorTxt2;
extern SDL_Color gMenuColorTxt;
extern SDL_Color gMenuColorTxtSel;
extern SDL_Color gPopupColorTitle;
extern SDL_Color gPopupColorTxt;
extern SDL_Color gPopupColorBtn;
extern SDL_Color gHighlightColor;
constexpr int kThemeColorCount = 15;
extern SDL_Color *const gThemeColors[kThemeColorCount];
extern const char *const kThemeColorKeys[kThemeColorCount];
extern const SDL_Color kThemeColorDefaults[kThemeColorCount];

// The font file used when a theme names none, and the fallback under ../res/.
extern std::string s_regular_font;

// Alignment codes of DrawString.
enum TextAlign {
    ALIGN_LEFT_TOP = 0,
    ALIGN_CENTER = 1,
    ALIGN_RIGHT_TOP = 2,
    ALIGN_LEFT_MIDDLE = 3,
    ALIGN_RIGHT_MIDDLE = 4,
};

// Draws one line of UTF-8 text placed in rect at its rendered size (never
// clipped or scaled) and returns its width; 0 for a null font or a failed
// render. shadow first draws a copy 1 right and 2 down; measureOnly skips the
// text itself.
int DrawString(TTF_Font *font, SDL_Rect rect, const char *text, SDL_Color color, int align, bool shadow,
               bool measureOnly);
int DrawString(TTF_Font *font, SDL_Rect rect, const char *text, SDL_Color color, int align);
// Centred.
int DrawString(TTF_Font *font, SDL_Rect rect, const char *text, SDL_Color color, bool shadow);
// Left and vertically centred.
int DrawString(TTF_Font *font, SDL_Rect rect, const char *text, SDL_Color color, bool shadow, bool measureOnly);
// Left and top.
int DrawStringLeft(TTF_Font *font, SDL_Rect rect, const char *text, SDL_Color color, bool shadow);
// As DrawString, but nothing is drawn outside box: a text wider than the
// box starts at its left edge and is cut at its right edge. Returns the
// width drawn, at most box.w; 0 for an empty box.
int DrawStringClipped(TTF_Font *font, SDL_Rect box, const char *text, SDL_Color color, int align);

// The cached texture of a text (owned by gTextSurfaceCache), or null.
OrvaniSurface *getCachedSurface(TTF_Font *font, const char *text, SDL_Color color, bool shadow);
// 0 when the text fits the width budget, else the code points to keep.
int getTruncateLen(TTF_Font *font, const char *text, int width);
int DrawStringLines(TTF_Font *font, SDL_Rect &rect, const char *text, SDL_Color &color, int align);
int DrawStringLinesSpacing(TTF_Font *font, SDL_Rect &rect, const char *text, int spacing);
// One centred line whose bytes [start, start + length) are drawn in red.
int draw_string2(TTF_Font *font, SDL_Rect rect, const char *text, SDL_Color color, int start, int length);

TTF_Font *open_font(std::string &themeDir, std::string &fontName, const char *defaultFile, int size);
void init_lang_font();
int change_lang_font(ThemeItem &theme);
// Opens the thirteen fonts of a theme; failures are reported with the line
// prefix of each font ("change nav font fail: %s\n" ...).
void openThemeFonts(ThemeItem &theme);
void closeThemeFonts();
// "#AARRGGBB"; anything else returns false and leaves out alone.
bool parseFontColor(const char *text, SDL_Color &out);
