#pragma once
// The pictures and bottom-bar figures the lists draw beyond the sized loads
// of image_loader.h: the preview of the cursor row and a cell picture
// scaled from its kept pixels.
#include "deskui/shell/orvani_surface.h"

#include <SDL2/SDL.h>

// A decoded picture (taken over and freed) scaled to width x height. The
// result is a texture only: a list keeps up to a hundred of them, and a
// second memory copy of each would be hundreds of megabytes on the console.
OrvaniSurface *listPictureFromImage(SDL_Surface *image, int width, int height);
// A copy of a surface's kept pixels scaled to width x height; null when the
// surface keeps none or the box is empty.
OrvaniSurface *scaledCopyOfSurface(OrvaniSurface *surface, int width, int height);

// The preview box of a picture: fits sourceW x sourceH into 390 x 570 by its
// height, then by its width when still too wide; sizes never below 0.
void fitPreviewBox(int sourceW, int sourceH, int *w, int *h);
