#pragma once
#include "deskui/shell/orvani_surface.h"

#include <SDL2/SDL.h>

// The menu's one window and renderer, made by ScreenInit at start-up.
extern SDL_Window *sWindow;
extern SDL_Renderer *gRenderer;
extern int sWidth;  // 1280
extern int sHeight; // 720
extern int sRotate; // 0: no rotated drawing
// The texture that render() draws into, or null for the screen.
extern SDL_Texture *sTargetTexture;

// Creates the window and its renderer: accelerated with vertical sync when
// the machine can, else SDL's software renderer. 0 on success, -1 when no
// renderer at all could be made (SDL's error says why).
int ScreenInit();
void ScreenUninit();

// An off-screen ARGB8888 render target; null (logged) on failure.
OrvaniSurface *CreateSurface(int width, int height);
// The picture drawn so far, as a surface that keeps its pixels.
OrvaniSurface *ScreenSnapshot();
int SetRenderTarget(OrvaniSurface *surface);
int ScreenUpdateAndFlip();
// A 32-bit ARGB copy of in (which is freed), or in itself when no copy can be made.
SDL_Surface *convertToBPP32Surface(SDL_Surface *in);
// A new 32-bit ARGB memory surface of that size (alpha top byte), or null.
SDL_Surface *createArgbSurface(int width, int height);
