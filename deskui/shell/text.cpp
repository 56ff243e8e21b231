/*
 * Holds the menu's fonts and colours and draws text with them. Ordinary strings are rendered once
 * into a texture, kept in a cache under text, font address and colour, and copied to the screen
 * from there; the alignment overloads and the line-by-line functions all end in one DrawString.
 * Strings with a highlighted part bypass the cache and use textures that live for a single call.
 * Fonts change as a set: close the old ones, choose the regular font for the language, then open
 * the new ones. A font that failed to open stays null, and the drawing functions then draw
 * nothing.
 */
#include "deskui/shell/text.h"

#include "common/localized_json.h"
#include "common/logger.h"
#include "deskui/shell/lru_cache.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/utf8_walk.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

TTF_Font *gNavFont = nullptr;
TTF_Font *gNavFontIcon = nullptr;
TTF_Font *gListFontTxt = nullptr;
TTF_Font *gListFontSubtxt = nullptr;
TTF_Font *gListFontLarge = nullptr;
TTF_Font *gListFontHuge = nullptr;
TTF_Font *gListFontTxtSel = nullptr;
TTF_Font *gListFontSubtxtSel = nullptr;
TTF_Font *gStatFont = nullptr;
TTF_Font *gMenuFont = nullptr;
TTF_Font *gPopupFontTitle = nullptr;
TTF_Font *gPopupFontTxt = nullptr;
TTF_Font *gPopupFontBtn = nullptr;

// The font tables run in parallel: entry i here, its theme key, its default size and its failure
// message belong together. A new font must go into all of them at the same place. An entry left
// out still compiles and becomes a null pointer, which closeThemeFonts would dereference.
TTF_Font **const gThemeFonts[kThemeFontCount] = {
    &gNavFont,        &gNavFontIcon,       &gListFontTxt, &gListFontSubtxt,  &gListFontLarge,
    &gListFontHuge,   &gListFontTxtSel,    &gListFontSubtxtSel, &gStatFont,  &gMenuFont,
    &gPopupFontTitle, &gPopupFontTxt,      &gPopupFontBtn,
};
const char *const kThemeFontKeys[kThemeFontCount] = {
    "nav_font1",     "nav_font2",     "content_font1", "content_font2", "content_font3",
    "content_font4", "content_font5", "content_font6", "stat_font1",    "menu_font1",
    "popup_font1",   "popup_font2",   "popup_font3",
};
const int kThemeFontDefaultSizes[kThemeFontCount] = {32, 24, 36, 24, 48, 72, 40, 28, 24, 36, 44, 36, 36};

namespace {
// Used as format strings, so each entry must keep exactly one %s, filled with the SDL_ttf error.
const char *const kFontFailures[kThemeFontCount] = {
    "change nav font fail: %s\n",
    "change nav icon font fail: %s\n",
    "change list font fail: %s\n",
    "change list sub font fail: %s\n",
    "change large font fail: %s\n",
    "change huge font fail: %s\n",
    "change list selection font fail: %s\n",
    "change list selection sub font fail: %s\n",
    "change stat font fail: %s\n",
    "change menu font fail: %s\n",
    "change popup title font fail: %s\n",
    "change popup txt font fail: %s\n",
    "change popup btn font fail: %s\n",
};
constexpr SDL_Color kWhite = {255, 255, 255, 255};
constexpr SDL_Color kWhiteHalf = {255, 255, 255, 128};
constexpr SDL_Color kGreen = {54, 255, 160, 0};
} // namespace

SDL_Color gNavColorTxt = kWhiteHalf;
SDL_Color gNavColorTxtSel = kWhite;
SDL_Color gNavColorIcon = kWhite;
SDL_Color gListColorTxt = kWhite;
SDL_Color gListColorSubtxt = kWhiteHalf;
SDL_Color gListColorSeq = kGreen;
SDL_Color gSettingLabelColor = kGreen;
SDL_Color gStatColorTxt = kWhite;
SDL_Color gStatColorTxt2 = kGreen;
SDL_Color gMenuColorTxt = kWhite;
SDL_Color gMenuColorTxtSel = kWhite;
SDL_Color gPopupColorTitle = kGreen;
SDL_Color gPopupColorTxt = kWhite;
SDL_Color gPopupColorBtn = kWhite;
SDL_Color gHighlightColor = kGreen;

// The same arrangement for colours: pointer, theme key and default share an index.
SDL_Color *const gThemeColors[kThemeColorCount] = {
    &gNavColorTxt,  &gNavColorTxtSel,  &gNavColorIcon,    &gListColorTxt,    &gListColorSubtxt,
    &gListColorSeq, &gSettingLabelColor, &gStatColorTxt,  &gStatColorTxt2,   &gMenuColorTxt,
    &gMenuColorTxtSel, &gPopupColorTitle, &gPopupColorTxt, &gPopupColorBtn,  &gHighlightColor,
};
const char *const kThemeColorKeys[kThemeColorCount] = {
    "nav_color1",     "nav_color2",     "nav_color3",   "content_color1", "content_color2",
    "content_color3", "content_color4", "stat_color1",  "stat_color2",    "menu_color1",
    "menu_color2",    "popup_color1",   "popup_color2", "popup_color3",   "highlight_color1",
};
// Repeats the initial values of the colour variables above, in the order of gThemeColors; change
// both together.
const SDL_Color kThemeColorDefaults[kThemeColorCount] = {
    kWhiteHalf, kWhite, kWhite, kWhite, kWhiteHalf, kGreen, kGreen, kWhite,
    kGreen,     kWhite, kWhite, kGreen, kWhite,     kWhite, kGreen,
};

// File name, not a path. open_font puts the theme's directory in front of it, or ../res/ when that
// fails.
std::string s_regular_font = "regular.ttf";

// Returns the rendered text, or null when font or text is missing or rendering fails. Failures are
// not cached, so the next call tries again. The result belongs to the cache: use it at once and do
// not delete it.
OrvaniSurface *getCachedSurface(TTF_Font *font, const char *text, SDL_Color color, bool shadow)
{
    if (!font || !text)
        return nullptr;
    // Only the first 2047 characters of the key count, as in every cache key
    // of the menu; texts that long never fit a line anyway.
    char key[2048];
    snprintf(key, sizeof key, "%s_%p_%02X_%02X_%02X_%02X_shadow%d", text, static_cast<void *>(font), color.r,
             color.g, color.b, color.a, shadow ? 1 : 0);
    if (auto *cached = static_cast<OrvaniSurface *>(gTextSurfaceCache.get(key)))
        return cached;
    SDL_Surface *rendered = TTF_RenderUTF8_Blended(font, text, color);
    if (!rendered)
        return nullptr;
    SDL_Texture *texture = SDL_CreateTextureFromSurface(gRenderer, rendered);
    if (!texture) {
        SDL_FreeSurface(rendered);
        return nullptr;
    }
    // From here the surface object holds both the texture and the pixels, which is why only the
    // failure path above frees them.
    auto *surface = new SDL2OrvaniSurface(texture, rendered);
    gTextSurfaceCache.put(key, surface);
    return surface;
}

// Places the text by its rendered size and returns its width in pixels, 0 when there is nothing to
// draw. In a box at x = 100, 200 wide, a text of 80 starts at 160 when centred and at 220 when
// right-aligned. Text wider than the box is not cut: centred, a text of 240 starts at 80 and
// sticks out on both sides.
int DrawString(TTF_Font *font, SDL_Rect rect, const char *text, SDL_Color color, int align, bool shadow,
               bool measureOnly)
{
    if (!font || !text || !*text)
        return 0;
    OrvaniSurface *surface = getCachedSurface(font, text, color, false);
    if (!surface)
        return 0;
    int w = surface->getWidth();
    int h = surface->getHeight();
    int x, y;
    switch (align) {
    case ALIGN_LEFT_TOP:
        x = rect.x;
        y = rect.y;
        break;
    case ALIGN_CENTER:
        x = rect.x + (rect.w - w) / 2;
        y = rect.y + (rect.h - h) / 2;
        break;
    case ALIGN_LEFT_MIDDLE:
        x = rect.x;
        y = rect.y + (rect.h - h) / 2;
        break;
    case ALIGN_RIGHT_MIDDLE:
        x = rect.x + rect.w - w;
        y = rect.y + (rect.h - h) / 2;
        break;
    // Right-aligned at the top; any value not listed above lands here too.
    default:
        x = rect.x + rect.w - w;
        y = rect.y;
        break;
    }
    if (shadow) {
        // The copy goes down first, 1 pixel right and 2 down, so that the text itself covers it.
        if (OrvaniSurface *copy = getCachedSurface(font, text, color, true)) {
            SDL_Rect at = {x + 1, y + 2, w, h};
            copy->render(nullptr, &at, true);
        }
    }
    if (!measureOnly) {
        SDL_Rect at = {x, y, w, h};
        surface->render(nullptr, &at, true);
    }
    return w;
}

int DrawString(TTF_Font *font, SDL_Rect rect, const char *text, SDL_Color color, int align)
{
    return DrawString(font, rect, text, color, align, false, false);
}

// The type of the fifth argument picks the overload: a bool comes here and the text is centred, an
// int goes to the one above and is taken as the alignment.
int DrawString(TTF_Font *font, SDL_Rect rect, const char *text, SDL_Color color, bool shadow)
{
    return DrawString(font, rect, text, color, ALIGN_CENTER, shadow, false);
}

// With two bools the text is left-aligned and vertically centred, unlike the overload with one.
int DrawString(TTF_Font *font, SDL_Rect rect, const char *text, SDL_Color color, bool shadow, bool measureOnly)
{
    return DrawString(font, rect, text, color, ALIGN_LEFT_MIDDLE, shadow, measureOnly);
}

int DrawStringLeft(TTF_Font *font, SDL_Rect rect, const char *text, SDL_Color color, bool shadow)
{
    return DrawString(font, rect, text, color, ALIGN_LEFT_TOP, shadow, false);
}

// Draws text that must not leave its box. If it fits, the alignment applies as usual; if not, its
// start is shown at the left edge whatever the horizontal alignment. A text 320 wide in a box of
// 200 shows its first 200 pixels and returns 200.
int DrawStringClipped(TTF_Font *font, SDL_Rect box, const char *text, SDL_Color color, int align)
{
    if (!font || !text || !*text || box.w <= 0)
        return 0;
    OrvaniSurface *surface = getCachedSurface(font, text, color, false);
    if (!surface)
        return 0;
    if (surface->getWidth() <= box.w)
        return DrawString(font, box, text, color, align);
    const int h = surface->getHeight();
    const bool top = align == ALIGN_LEFT_TOP || align == ALIGN_RIGHT_TOP;
    // The cached texture's left part, copied at its own size.
    SDL_Rect from = {0, 0, box.w, h};
    SDL_Rect at = {box.x, top ? box.y : box.y + (box.h - h) / 2, box.w, h};
    surface->render(&from, &at);
    return box.w;
}

// Says after how many characters a text should be cut to fit width, or 0 when its end is reached
// first and no cut is needed. The result counts characters, not bytes. A width of 320 gives a
// budget of 300 * 9 / 10 = 270; with characters of 20 + 1.7 each, the sum passes it after 13, so a
// longer text returns 13.
int getTruncateLen(TTF_Font *font, const char *text, int width)
{
    if (!font || !text)
        return 0;
    const float budget = static_cast<float>((width - 20) * 9 / 10);
    float total = 0;
    const char *p = text;
    for (int i = 0;; ++i) {
        // Tested before the budget, so a text whose last character crosses the limit still counts
        // as fitting.
        if (!*p)
            return 0;
        if (total >= budget)
            return i;
        uint32_t codePoint = utf8Next(p);
        int advance = 0;
        // The 32-bit form: characters beyond the first plane measure as
        // themselves, not as whatever their low 16 bits name.
        if (TTF_GlyphMetrics32(font, codePoint, nullptr, nullptr, nullptr, nullptr, &advance) != 0)
            advance = 0;
        total += static_cast<float>(advance);
        if (codePoint < 129)
            total += 1.7f;
    }
}

namespace {
// Empty lines are dropped, so "a\n\nb" gives two lines and a text of line breaks alone gives none.
std::vector<std::string> splitLines(const char *text)
{
    std::vector<std::string> lines;
    const char *start = text;
    while (true) {
        const char *end = strchr(start, '\n');
        size_t length = end ? static_cast<size_t>(end - start) : strlen(start);
        if (length)
            lines.emplace_back(start, length);
        if (!end)
            break;
        start = end + 1;
    }
    return lines;
}
} // namespace

// Shares the height of rect among the lines, but gives each at least the font height plus 5. Four
// lines in 200 pixels get 50 each; with a font 50 high they get 55 and run 20 pixels past the box.
int DrawStringLines(TTF_Font *font, SDL_Rect &rect, const char *text, SDL_Color &color, int align)
{
    if (!font || !text)
        return 0;
    std::vector<std::string> lines = splitLines(text);
    // Also protects the division by the number of lines below.
    if (lines.empty())
        return 0;
    int lineHeight = rect.h / static_cast<int>(lines.size());
    if (TTF_FontHeight(font) + 5 > lineHeight)
        lineHeight = TTF_FontHeight(font) + 5;
    for (size_t i = 0; i < lines.size(); ++i) {
        SDL_Rect box = {rect.x, rect.y + static_cast<int>(i) * lineHeight, rect.w, lineHeight};
        DrawString(font, box, lines[i].c_str(), color, align, false, false);
    }
    return 0;
}

// Uses a fixed pitch of font height plus spacing from the top of rect; its height is not
// consulted, so many lines may run below it. The colour is the list's text colour.
int DrawStringLinesSpacing(TTF_Font *font, SDL_Rect &rect, const char *text, int spacing)
{
    if (!font || !text)
        return 0;
    std::vector<std::string> lines = splitLines(text);
    int pitch = TTF_FontHeight(font) + spacing;
    for (size_t i = 0; i < lines.size(); ++i) {
        SDL_Rect box = {rect.x, rect.y + static_cast<int>(i) * pitch, rect.w, pitch};
        DrawString(font, box, lines[i].c_str(), gListColorTxt, ALIGN_CENTER, false, false);
    }
    return 0;
}

namespace {
// A texture for one use: renderPiece creates it and drawPiece destroys it, so a piece that is
// never drawn leaks its texture. The sizes stay valid after drawing, and the layout in
// draw_string2 depends on that.
struct Piece {
    SDL_Texture *texture = nullptr;
    int w = 0;
    int h = 0;
};

Piece renderPiece(TTF_Font *font, const std::string &text, SDL_Color color)
{
    Piece piece;
    if (text.empty())
        return piece;
    SDL_Surface *rendered = TTF_RenderUTF8_Blended(font, text.c_str(), color);
    if (!rendered)
        return piece;
    piece.texture = SDL_CreateTextureFromSurface(gRenderer, rendered);
    piece.w = rendered->w;
    piece.h = rendered->h;
    SDL_FreeSurface(rendered);
    return piece;
}

void drawPiece(Piece &piece, int x, int y)
{
    if (!piece.texture)
        return;
    SDL_Rect at = {x, y, piece.w, piece.h};
    SDL_RenderCopy(gRenderer, piece.texture, nullptr, &at);
    SDL_DestroyTexture(piece.texture);
    piece.texture = nullptr;
}
} // namespace

// Draws text centred with length bytes from start in red. Both numbers count bytes, so they must
// fall on character boundaries or a UTF-8 sequence is torn apart.
int draw_string2(TTF_Font *font, SDL_Rect rect, const char *text, SDL_Color color, int start, int length)
{
    if (!font || !text)
        return 0;
    const int size = static_cast<int>(strlen(text));
    // A range that does not fit the text drops the highlight: the whole string is drawn in color.
    if (start < 0 || length < 0 || size <= start || size < length) {
        Piece whole = renderPiece(font, text, color);
        int width = whole.w;
        drawPiece(whole, rect.x + (rect.w - whole.w) / 2, rect.y + (rect.h - whole.h) / 2);
        return width;
    }
    std::string all(text);
    // Cuts a range that runs past the end: with 6 bytes, start 4 and length 5, the middle part is
    // 2 bytes long.
    int middleLength = start + length > size ? size - start : length;
    Piece prefix = renderPiece(font, all.substr(0, start), color);
    Piece middle = renderPiece(font, all.substr(start, middleLength), SDL_Color{255, 0, 0, 255});
    Piece suffix = renderPiece(font, all.substr(start + middleLength), color);
    // The 4 pixels are the two gaps of 2 around the middle part. Widths of 100, 40 and 60 make
    // 204, so in a box of 400 the text starts 98 pixels in.
    int total = prefix.w + middle.w + suffix.w + 4;
    int x = rect.x + (rect.w - total) / 2;
    int y = rect.y + (rect.h - prefix.h) / 2;
    drawPiece(prefix, x, y);
    x += prefix.w + 2;
    drawPiece(middle, x, y + 1);
    x += middle.w + 2;
    drawPiece(suffix, x, y);
    return total;
}

// Opens fontName, or defaultFile when the theme names none. A name starting with a slash is taken
// as it is; others are appended directly to themeDir, which must therefore end with a slash. The
// caller must close the returned font, and gets null when the fallback fails as well.
TTF_Font *open_font(std::string &themeDir, std::string &fontName, const char *defaultFile, int size)
{
    std::string path;
    if (fontName.empty())
        path = themeDir + defaultFile;
    else if (fontName[0] == '/')
        path = fontName;
    else
        path = themeDir + fontName;
    oprintf("open %s %d\n", path.c_str(), size);
    TTF_Font *font = TTF_OpenFont(path.c_str(), size);
    if (!font) {
        // Falls back to the default file, not to the theme's font name; the path is relative to
        // the working directory.
        path = std::string("../res/") + defaultFile;
        oprintf("fail, try open %s\n", path.c_str());
        font = TTF_OpenFont(path.c_str(), size);
    }
    return font;
}

// Only chooses the file name: full.ttf unless the language is one of those listed, compared
// without regard to case. Fonts already open do not change until openThemeFonts runs.
void init_lang_font()
{
    static const char *const kRegularLanguages[] = {"en.lang", "ch.lang", "es.lang", "pt.lang",
                                                    "it.lang", "fr.lang", "de.lang"};
    std::string language = getSystemLanguage();
    s_regular_font = "full.ttf";
    for (const char *regular : kRegularLanguages)
        if (strcasecmp(language.c_str(), regular) == 0)
            s_regular_font = "regular.ttf";
    oprintf("%s, lang=%s font=%s\n", "init_lang_font", language.c_str(), s_regular_font.c_str());
}

void closeThemeFonts()
{
    // Rendered text is keyed by the font's address, which a reopened font
    // may reuse: old textures must never answer for the new font.
    gTextSurfaceCache.clear();
    for (TTF_Font **font : gThemeFonts) {
        if (*font) {
            TTF_CloseFont(*font);
            *font = nullptr;
        }
    }
}

// Overwrites the font pointers without closing what they held, so closeThemeFonts must come first
// or the old fonts leak. One failed font is reported and the rest are still opened.
void openThemeFonts(ThemeItem &theme)
{
    for (int i = 0; i < kThemeFontCount; ++i) {
        *gThemeFonts[i] = open_font(theme.path, theme.font, s_regular_font.c_str(), theme.fontSizes[i]);
        if (!*gThemeFonts[i])
            fprintf(stderr, kFontFailures[i], TTF_GetError());
    }
}

int change_lang_font(ThemeItem &theme)
{
    // The order matters: the fonts are opened last, since they take their default file from the
    // name chosen by init_lang_font. gDefaultTheme is updated before that because theme may refer
    // to it.
    closeThemeFonts();
    init_lang_font();
    gDefaultTheme.font = s_regular_font;
    openThemeFonts(theme);
    return 1;
}

// Reads "#AARRGGBB", alpha first: "#80FF0000" is red with alpha 128. Characters after the ninth
// are ignored, and out keeps its old value when false is returned.
bool parseFontColor(const char *text, SDL_Color &out)
{
    if (!text || strlen(text) < 9 || text[0] != '#')
        return false;
    unsigned values[4];
    for (int i = 0; i < 4; ++i) {
        char pair[3] = {text[1 + 2 * i], text[2 + 2 * i], '\0'};
        char *end = nullptr;
        // strtoul alone would accept a blank or a sign, such as " 5" or "-1", so both characters
        // are checked first. The cast is needed because isxdigit is undefined for negative char
        // values.
        if (!isxdigit(static_cast<unsigned char>(pair[0])) || !isxdigit(static_cast<unsigned char>(pair[1])))
            return false;
        values[i] = static_cast<unsigned>(strtoul(pair, &end, 16));
    }
    out = SDL_Color{static_cast<Uint8>(values[1]), static_cast<Uint8>(values[2]), static_cast<Uint8>(values[3]),
                    static_cast<Uint8>(values[0])};
    return true;
}
