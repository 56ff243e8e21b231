#pragma once
// Pictures that come from outside the menu (a store server's icons): their
// header is checked before anything is decoded, since a file of a few
// kilobytes can claim a picture that takes gigabytes to decode, and the
// decoder of the kind the header names decodes it (one that guesses could
// take the bytes for another kind, whose size was never checked).
#include <SDL2/SDL.h>
#include <cstddef>

// The picture file decoded, owned by the caller; null when it is missing,
// larger than maxBytes, no PNG, JPEG or BMP, or claims more than maxSide
// pixels a side. Any thread.
SDL_Surface *decodeCheckedPicture(const char *path, int maxSide, size_t maxBytes);
