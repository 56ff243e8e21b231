#include "osd_text_fit.h"

#include <cstring>
#include <vector>

namespace {
int widthOf(TTF_Font *font, const std::string &text)
{
    int w = 0, h = 0;
    return TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0 ? w : -1;
}

bool fits(TTF_Font *font, const std::string &text, int maxWidth)
{
    int w = widthOf(font, text);
    return w >= 0 && w <= maxWidth;
}
} // namespace

std::string osd_fit_text(TTF_Font *font, const char *text, int maxWidth)
{
    if (!font || !text || maxWidth <= 0)
        return "";
    std::string whole(text);
    if (fits(font, whole, maxWidth))
        return whole;
    const char *ellipsis = TTF_GlyphIsProvided32(font, 0x2026) ? "\xE2\x80\xA6" : "...";
    // Cuts only where a character begins.
    std::vector<size_t> cuts;
    for (size_t i = 1; i < whole.size(); ++i)
        if ((static_cast<unsigned char>(whole[i]) & 0xC0) != 0x80)
            cuts.push_back(i);
    std::string best;
    if (fits(font, ellipsis, maxWidth))
        best = ellipsis;
    else
        return "";
    size_t lo = 0, hi = cuts.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        std::string candidate = whole.substr(0, cuts[mid]) + ellipsis;
        if (fits(font, candidate, maxWidth)) {
            best = candidate;
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return best;
}

SDL_Surface *osd_render_text_in_box(TTF_Font *font, const char *text, SDL_Color colour, int maxWidth,
                                    int maxHeight)
{
    if (maxHeight <= 0)
        return nullptr;
    std::string fitted = osd_fit_text(font, text, maxWidth);
    if (fitted.empty())
        return nullptr;
    SDL_Surface *rendered = TTF_RenderUTF8_Blended(font, fitted.c_str(), colour);
    if (!rendered || rendered->h <= maxHeight)
        return rendered;
    SDL_Surface *cropped =
        SDL_CreateRGBSurfaceWithFormat(0, rendered->w, maxHeight, 32, rendered->format->format);
    if (cropped) {
        SDL_Rect rows{0, (rendered->h - maxHeight) / 2, rendered->w, maxHeight};
        SDL_SetSurfaceBlendMode(rendered, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(rendered, &rows, cropped, nullptr);
        SDL_SetSurfaceBlendMode(cropped, SDL_BLENDMODE_BLEND);
    }
    SDL_FreeSurface(rendered);
    return cropped;
}
