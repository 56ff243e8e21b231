#pragma once
// The overlay's canvases hold premultiplied colour, and their layers are
// configured so: SDL's blending of a straight-alpha picture onto a canvas
// cleared to transparent leaves colour times alpha, which a layer read as
// straight alpha would darken once more (half-transparent green shown as
// dark green, the white rim of a toast as grey). Pictures copied in
// unblended (the quick menu's background, an app widget's canvas) come
// straight and are multiplied here.
#include <SDL2/SDL.h>

// Multiplies the colour of each ARGB8888 pixel of the area by its alpha.
void osd_premultiply_area(SDL_Surface *surface, const SDL_Rect &area);
// A picture copied unblended to (x, y) of an ARGB8888 canvas, premultiplied.
void osd_copy_premultiplied(SDL_Surface *picture, SDL_Surface *canvas, int x, int y);
