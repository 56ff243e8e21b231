#include "widget_draw.h"

#include "music_paths.h"
#include "widget_keys.h"
#include "widget_layout.h"
#include "widget_skin.h"

#include "common/bilinear_scale.h"
#include "common/logger.h"
#include "common/picture_header.h"
#include "common/whole_file.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The scaled cover of the song in sPlayingFile, or null when none was found. The two change
// together, since the name decides whether the picture is still valid.
SDL_Surface *sCover;
std::string sPlayingFile;

// The cover file of the playing song that was refused, as it was then: while
// the same file stands there unchanged it is not read again (a junk file of
// megabytes would otherwise be read and logged on every frame). A new song,
// or the file replaced, forgets it.
struct RefusedCover {
    std::string file;
    struct stat seen = {};
};
RefusedCover sRefused;

// The fourth byte is padding in this SDL's colour, not an alpha, so 0 does not make the text
// transparent.
const SDL_Color kTitleColour = {255, 255, 255, 0};
const SDL_Color kGreyColour = {0x66, 0x66, 0x66, 0};

// A rendered text kept while its words stay the same: the title and artist
// stay for a whole song and the times change once a second, so rendering
// each frame afresh would only burn the processor.
struct TextCache {
    std::string text;
    TTF_Font *font = nullptr;
    SDL_Surface *surface = nullptr;

    // The cache keeps ownership of the returned surface, which is valid until the next call with
    // other words or another font. The colour is not compared, so each cache must be used with a
    // single colour.
    SDL_Surface *get(TTF_Font *wanted, const std::string &words, SDL_Color colour)
    {
        if (surface && font == wanted && text == words)
            return surface;
        SDL_FreeSurface(surface);
        // Empty words or a missing font give null, which drawAt skips. Null never counts as
        // cached, so a failed rendering is tried again on the next call.
        surface = wanted && !words.empty() ? TTF_RenderUTF8_Blended(wanted, words.c_str(), colour) : nullptr;
        font = wanted;
        text = words;
        return surface;
    }
    void release()
    {
        SDL_FreeSurface(surface);
        surface = nullptr;
        font = nullptr;
        text.clear();
    }
};
TextCache sTitleText, sArtistText, sPositionText, sDurationText;

void drawAt(SDL_Surface *surface, SDL_Surface *image, int x, int y)
{
    if (!image)
        return;
    // The blit takes its size from the image and only the corner from this rectangle, so width and
    // height can stay 0.
    SDL_Rect place = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(image, nullptr, surface, &place);
}

int widthOf(SkinImage image)
{
    SDL_Surface *picture = skin_image(image);
    return picture ? picture->w : 0;
}

bool fileExists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

// A 32-bit ARGB copy with packed rows, as the scaler reads them.
SDL_Surface *argbCopy(SDL_Surface *image)
{
    SDL_Surface *copy = widget_create_surface(image->w, image->h);
    if (!copy)
        return nullptr;
    oprintf("copy %dx%d %d:%d->%dx%d %d:%d\n", image->w, image->h, image->pitch, image->format->BytesPerPixel,
            copy->w, copy->h, copy->pitch, copy->format->BytesPerPixel);
    // With alpha blending switched off the blit copies the alpha values as they are; otherwise the
    // picture would be blended into the empty copy and lose them.
    SDL_SetAlpha(image, 0, 0);
    SDL_BlitSurface(image, nullptr, copy, nullptr);
    return copy;
}

SDL_Surface *loadCover(const std::string &path)
{
    std::string file = getUserCoverPath(path);
    if (file.empty() && fileExists(SONG_COVER_FILE))
        file = SONG_COVER_FILE;
    if (file.empty())
        return nullptr;
    struct stat st;
    bool known = stat(file.c_str(), &st) == 0;
    if (known && file == sRefused.file && sameFileVersion(st, sRefused.seen))
        return nullptr;
    SDL_Surface *image = widget_decode_cover(file.c_str());
    if (!image && known)
        sRefused = RefusedCover{file, st};
    return image ? widget_fit_cover(image) : nullptr;
}

void drawCover(SDL_Surface *surface, const std::string &filename)
{
    widget_cover_update(filename);
    if (sCover)
        drawAt(surface, sCover, widget_cover_x(sCover->w), widget_cover_y(sCover->h));
    else
        drawAt(surface, skin_image(SKIN_COVER_DEFAULT), kCoverX, kCoverY);
}

std::string baseName(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

SkinImage pick(bool focused, SkinImage focusedImage, SkinImage normalImage)
{
    return focused ? focusedImage : normalImage;
}
} // namespace

SDL_Surface *widget_decode_cover(const char *file)
{
    std::string bytes;
    if (readWholeFile(file, kCoverMaxFileBytes, &bytes) != WholeFile::Read)
        return nullptr;
    // The decoder allocates the whole picture its header claims before it
    // reads a pixel, and a guessing decoder could take the bytes for
    // another kind than the one checked, so the claim is checked and the
    // loader of that kind decodes.
    int width = 0, height = 0;
    PictureKind kind;
    if (!pictureHeaderSize(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), &width, &height,
                           &kind)) {
        oprintf("%s is no image (PNG, JPEG or BMP), not loaded\n", file);
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > kCoverMaxSide || height > kCoverMaxSide) {
        oprintf("%s claims %dx%d pixels, more than a cover has, not loaded\n", file, width, height);
        return nullptr;
    }
    // The stream borrows the bytes without copying them, so the string must outlive the decoding.
    // The read limit of 16 MiB keeps the length within an int.
    SDL_RWops *rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw)
        return nullptr;
    SDL_Surface *image = kind == PictureKind::Png    ? IMG_LoadPNG_RW(rw)
                         : kind == PictureKind::Jpeg ? IMG_LoadJPG_RW(rw)
                                                     : IMG_LoadBMP_RW(rw);
    // The loaders leave the stream open, so it is closed here whether or not decoding worked.
    SDL_RWclose(rw);
    return image;
}

int widget_cover_update(const std::string &filename)
{
    static int generation = 0;
    if (filename != sPlayingFile || !sCover) {
        if (filename != sPlayingFile)
            sRefused = RefusedCover{};
        bool had = sCover != nullptr;
        SDL_FreeSurface(sCover);
        sPlayingFile = filename;
        // While a song has no cover yet the search runs each frame, so the
        // one the play thread extracts shows as soon as it exists.
        sCover = loadCover(filename);
        if (had || sCover)
            ++generation;
    }
    return generation;
}

// Cuts the song's extension and tries the listed ones in order, the first existing file winning:
// "/m/a.mp3" gives the stem "/m/a", then "/m/a.jpg", "/m/a.jpeg" and so on. Only existence is
// tested, not the content.
std::string getUserCoverPath(const std::string &path)
{
    static const char *const kExtensions[] = {".jpg", ".jpeg", ".png", ".bmp", ".JPG", ".PNG", ".BMP"};
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    // A dot in a folder's name is no extension of the song.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string stem = path.substr(0, dot);
    for (const char *extension : kExtensions)
        if (fileExists(stem + extension))
            return stem + extension;
    return "";
}

// The image is consumed on every path, also when null comes back, so the caller must not touch or
// free it afterwards.
SDL_Surface *widget_fit_cover(SDL_Surface *image)
{
    if (image->w == kCoverBox && image->h == kCoverBox)
        return widget_to_argb(image);
    CoverSize size = widget_cover_size(image->w, image->h);
    // Red first in memory (a red mask of 0xff) comes out as ARGB too.
    bool swapRedBlue = image->format->BytesPerPixel == 4 && image->format->Rmask == 0xff;
    SDL_Surface *source = image;
    // The scaler is told widths but no pitch, so padded rows would be read as pixels and skew the
    // picture; such images are repacked first.
    if (image->format->BytesPerPixel != 4 || image->pitch != image->w * 4) {
        source = argbCopy(image);
        // The copy is already ARGB, so swapping again would exchange red and blue.
        swapRedBlue = false;
        SDL_FreeSurface(image);
        if (!source)
            return nullptr;
    }
    SDL_Surface *scaled = widget_create_surface(size.width, size.height);
    if (scaled) {
        oprintf("resizeBilinear_cpu_argb:%dx%d->%dx%d\n", source->w, source->h, size.width, size.height);
        SDL_LockSurface(source);
        resizeBilinear_cpu(static_cast<uint32_t *>(source->pixels), static_cast<uint32_t *>(scaled->pixels),
                           source->w, source->h, size.width, size.height, swapRedBlue ? 1 : 0);
        SDL_UnlockSurface(source);
    }
    SDL_FreeSurface(source);
    return scaled;
}

void drawProgress(SDL_Surface *surface, int position, int duration, bool focused)
{
    SDL_Surface *background = skin_image(pick(focused, SKIN_PROGRESS_BG_FOCUSED, SKIN_PROGRESS_BG));
    // Without the background there is no width to measure the fill against, so the whole bar is
    // left out, times included.
    if (!background)
        return;
    drawAt(surface, background, kProgressX, kProgressY);
    SkinImage left = pick(focused, SKIN_PROGRESS_LEFT_FOCUSED, SKIN_PROGRESS_LEFT);
    SkinImage middle = pick(focused, SKIN_PROGRESS_MIDDLE_FOCUSED, SKIN_PROGRESS_MIDDLE);
    SkinImage right = pick(focused, SKIN_PROGRESS_RIGHT_FOCUSED, SKIN_PROGRESS_RIGHT);
    ProgressPieces pieces = widget_progress_pieces(position, duration, background->w, widthOf(left), widthOf(middle));
    if (pieces.filled) {
        drawAt(surface, skin_image(left), kProgressX, kProgressY);
        for (int i = 0; i < pieces.middleCount; ++i)
            drawAt(surface, skin_image(middle), pieces.middleX + i * widthOf(middle), kProgressY);
        // Drawn last because it lies over the last middle piece, or over the left end when no
        // middle piece fits.
        drawAt(surface, skin_image(right), pieces.rightX, kProgressY);
    }
    drawAt(surface, sPositionText.get(gFont, widget_time_text(position), kGreyColour), kPositionX, kTimesY);
    drawAt(surface, sDurationText.get(gFont, widget_time_text(duration), kGreyColour), kDurationX, kTimesY);
}

void drawWidget(SDL_Surface *surface, const std::string &filename, const std::string &status,
                const std::string &title, const std::string &artist, int position, int duration, bool disabled)
{
    // Read once, so that the bar and the buttons of a frame agree even if the command thread moves
    // the focus meanwhile.
    int focus = widget_focus();
    // The surface still holds the previous frame; opaque black also covers places where a skin
    // picture is missing or transparent.
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 255));
    drawAt(surface, skin_image(SKIN_BACKGROUND), 0, 0);
    bool playing = status == "playing";
    if (!playing) {
        drawAt(surface, skin_image(SKIN_VISUAL), kCoverX, kCoverY);
    } else {
        drawCover(surface, filename);
        // A song without a title shows its file name, extension included.
        drawAt(surface, sTitleText.get(gFont, title.empty() ? baseName(filename) : title, kTitleColour), kTitleX,
               kTitleY);
        drawAt(surface, sArtistText.get(gFontSmall, artist, kGreyColour), kArtistX, kArtistY);
    }
    drawProgress(surface, position, duration, focus == FOCUS_PROGRESS);

    // The disabled look ignores both focus and play state, so it returns before the normal buttons
    // are chosen.
    if (disabled) {
        drawAt(surface, skin_image(SKIN_PREVIOUS_DISABLED), kPreviousX, kButtonsY);
        drawAt(surface, skin_image(SKIN_PLAY_DISABLED), kPlayPauseX, kButtonsY);
        drawAt(surface, skin_image(SKIN_NEXT_DISABLED), kNextX, kButtonsY);
        return;
    }
    drawAt(surface, skin_image(pick(focus == FOCUS_PREVIOUS, SKIN_PREVIOUS_FOCUSED, SKIN_PREVIOUS)), kPreviousX,
           kButtonsY);
    bool playPauseFocused = focus == FOCUS_PLAY_PAUSE;
    SkinImage playPause = playing ? pick(playPauseFocused, SKIN_PAUSE_FOCUSED, SKIN_PAUSE)
                                  : pick(playPauseFocused, SKIN_PLAY_FOCUSED, SKIN_PLAY);
    drawAt(surface, skin_image(playPause), kPlayPauseX, kButtonsY);
    drawAt(surface, skin_image(pick(focus == FOCUS_NEXT, SKIN_NEXT_FOCUSED, SKIN_NEXT)), kNextX, kButtonsY);
}

void widget_draw_release()
{
    SDL_FreeSurface(sCover);
    sCover = nullptr;
    sPlayingFile.clear();
    sRefused = RefusedCover{};
    sTitleText.release();
    sArtistText.release();
    sPositionText.release();
    sDurationText.release();
}
