/*
 * Reads a picture file into memory under a byte limit, checks the size its header claims and then
 * decodes those same bytes, so a file replaced meanwhile cannot swap in another picture.
 */
#include "deskui/shell/checked_picture.h"

#include "common/logger.h"
#include "common/picture_header.h"
#include "common/whole_file.h"

#include <SDL2/SDL_image.h>
#include <string>

SDL_Surface *decodeCheckedPicture(const char *path, int maxSide, size_t maxBytes)
{
    std::string bytes;
    if (!path || readWholeFile(path, maxBytes, &bytes) != WholeFile::Read)
        return nullptr;
    int width = 0, height = 0;
    PictureKind kind;
    if (!pictureHeaderSize(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), &width, &height,
                           &kind)) {
        oprintf("%s is no image (PNG, JPEG or BMP), not loaded\n", path);
        return nullptr;
    }
    // A side equal to maxSide still passes; a zero side is refused.
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) {
        oprintf("%s claims %dx%d pixels, more than %d a side, not loaded\n", path, width, height, maxSide);
        return nullptr;
    }
    SDL_RWops *rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw)
        return nullptr;
    SDL_Surface *image = kind == PictureKind::Png    ? IMG_LoadPNG_RW(rw)
                         : kind == PictureKind::Jpeg ? IMG_LoadJPG_RW(rw)
                                                     : IMG_LoadBMP_RW(rw);
    // The stream only borrows bytes, and the loaders leave it open, so it is closed here on
    // success and failure alike.
    SDL_RWclose(rw);
    return image;
}
