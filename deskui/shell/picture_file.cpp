/*
 * Decodes a picture file with SDL_image, or with a replacement loader kept in an atomic pointer
 * that each call reads once.
 */
#include "deskui/shell/picture_file.h"

#include <SDL2/SDL_image.h>
#include <atomic>

namespace {
std::atomic<PictureFileLoader> sLoader{nullptr};
} // namespace

SDL_Surface *loadPictureFile(const char *path)
{
    if (!path)
        return nullptr;
    PictureFileLoader loader = sLoader.load(std::memory_order_acquire);
    return loader ? loader(path) : IMG_Load(path);
}

void setPictureFileLoader(PictureFileLoader loader)
{
    sLoader.store(loader, std::memory_order_release);
}
