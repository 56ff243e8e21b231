// A picture file a toast or a widget names, as the overlay decodes it: its
// header's claim is checked before the decoder allocates anything, so what
// decodes is never beyond the bounds of what the overlay shows, whatever the
// header claims.
#include "fuzz_check.h"

#include "osdd/osd_images.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // SDL keeps each thread's error text in a buffer it allocates on the
    // first error and holds for the thread's life; made here, it is not
    // taken for a leak of the first input that fails to decode.
    SDL_SetError("none yet");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SDL_Surface *picture = osd_decode_image(data, size, "fuzz input");
    if (!picture)
        return 0;
    fuzzExpect(osd_image_size_allowed(picture->w, picture->h), "a decoded picture is within the bounds");
    fuzzExpect(picture->format->format == SDL_PIXELFORMAT_ARGB8888, "a decoded picture is ARGB");
    SDL_FreeSurface(picture);
    return 0;
}
