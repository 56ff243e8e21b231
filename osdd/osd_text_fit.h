#pragma once
// A toast's text rendered only as far as its box shows it, so that its
// memory is bounded by the box and not by the text (1023 bytes at 160
// points would be a surface of some 66 MB).
#include <SDL2/SDL_ttf.h>
#include <string>

// The text when it is at most maxWidth pixels wide in font, else its longest
// beginning (cut between characters) followed by an ellipsis that is; empty
// when not even the ellipsis fits.
std::string osd_fit_text(TTF_Font *font, const char *text, int maxWidth);
// The fitted text rendered blended, at most maxHeight rows of it (the middle
// ones, as the box shows a centred line); null when nothing fits.
SDL_Surface *osd_render_text_in_box(TTF_Font *font, const char *text, SDL_Color colour, int maxWidth,
                                    int maxHeight);
