#pragma once
// Every picture file the menu shows is decoded through here. A program that
// builds the same windows over and over with nothing to learn from decoding
// the same skin files each time (the fuzz target that builds every window of
// a saved stack per input) puts a loader of its own in front; the menu
// never does, so what it shows always comes straight from the file.
#include <SDL2/SDL.h>

// The decoded file, owned by the caller; null when it cannot be decoded.
// Any thread.
SDL_Surface *loadPictureFile(const char *path);

// A loader with loadPictureFile's contract, or null for the plain decoder.
// Set before any thread that shows pictures starts.
using PictureFileLoader = SDL_Surface *(*)(const char *path);
void setPictureFileLoader(PictureFileLoader loader);
