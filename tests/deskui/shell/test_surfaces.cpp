// Surfaces on the renderer: placement with their own size, off-screen
// targets, read-back with a box, snapshots.
#include "shell_test_env.h"

#include "deskui/shell/screen.h"

#include <gtest/gtest.h>

namespace {

// A surface of one colour.
OrvaniSurface *solid(int w, int h, uint32_t argb)
{
    // The texture is a copy of the filled pixels, and the new object receives both. Nothing here
    // frees either, so callers delete only the returned surface.
    SDL_Surface *pixels = createArgbSurface(w, h);
    SDL_FillRect(pixels, nullptr, argb);
    SDL_Texture *texture = SDL_CreateTextureFromSurface(gRenderer, pixels);
    return new SDL2OrvaniSurface(texture, pixels);
}

TEST(Surfaces, OwnSizeKeepsThePositionOnly)
{
    shelltest::clearScreen();
    OrvaniSurface *red = solid(40, 20, 0xffff0000);
    // The 500 by 500 must have no effect: with true as the last argument only x and y count. Box
    // edges are inclusive, so the 40 by 20 picture ends at 100 + 40 - 1 = 139 and 50 + 20 - 1 =
    // 69.
    SDL_Rect dst = {100, 50, 500, 500};
    EXPECT_EQ(red->render(nullptr, &dst, true), 0);
    shelltest::Box box = shelltest::litBox(shelltest::readScreen());
    EXPECT_EQ(box.x0, 100);
    EXPECT_EQ(box.y0, 50);
    EXPECT_EQ(box.x1, 139);
    EXPECT_EQ(box.y1, 69);
    // Without it the copy fills dst.
    shelltest::clearScreen();
    SDL_Rect wide = {10, 10, 80, 30};
    red->render(nullptr, &wide);
    box = shelltest::litBox(shelltest::readScreen());
    EXPECT_EQ(box.x1, 89);
    EXPECT_EQ(box.y1, 39);
    delete red;
}

TEST(Surfaces, ComposingOffScreenThenBackToTheScreen)
{
    shelltest::clearScreen();
    OrvaniSurface *canvas = CreateSurface(200, 100);
    ASSERT_NE(canvas, nullptr);
    OrvaniSurface *green = solid(50, 50, 0xff00ff00);
    SetRenderTarget(canvas);
    SDL_Rect at = {10, 10, 0, 0};
    green->render(nullptr, &at, true);
    // The screen is untouched while composing.
    EXPECT_TRUE(shelltest::litBox(shelltest::readScreen()).empty());
    // The target goes back to the screen before canvas is drawn, as a texture cannot be copied
    // onto itself. The offsets then add up: 300 + 10 = 310 on the left, 310 + 50 - 1 = 359 on the
    // right.
    SetRenderTarget(nullptr);
    EXPECT_EQ(sTargetTexture, nullptr);
    SDL_Rect place = {300, 300, 0, 0};
    canvas->render(nullptr, &place, true);
    shelltest::Box box = shelltest::litBox(shelltest::readScreen());
    EXPECT_EQ(box.x0, 310);
    EXPECT_EQ(box.y0, 310);
    EXPECT_EQ(box.x1, 359);
    delete green;
    delete canvas;
}

TEST(Surfaces, ReadBackFitsABoxAndIsKeptForTheSameSize)
{
    OrvaniSurface *wide = solid(400, 200, 0xff2040ff);
    // maxW and maxH go in as the box and come back as the size used. The smaller ratio decides:
    // 100/400 against 100/200 gives a quarter, so 100 by 50.
    int pitch = 0, bpp = 0, maxW = 100, maxH = 100;
    uint32_t *pixels = wide->getPixels(&pitch, &bpp, &maxW, &maxH);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(maxW, 100);
    EXPECT_EQ(maxH, 50);
    EXPECT_EQ(bpp, 4);
    EXPECT_EQ(pixels[0] & 0xffffff, 0x2040ffu);
    // Asked again with the size it wrote back: the same copy, not read again.
    EXPECT_EQ(wide->getPixels(nullptr, nullptr, &maxW, &maxH), pixels);
    // Small pictures grow to fit.
    int bigW = 800, bigH = 800;
    ASSERT_NE(wide->getPixels(nullptr, nullptr, &bigW, &bigH), nullptr);
    EXPECT_EQ(bigW, 800);
    EXPECT_EQ(bigH, 400);
    delete wide;
}

TEST(Surfaces, ASnapshotHoldsWhatWasDrawn)
{
    shelltest::clearScreen();
    OrvaniSurface *blue = solid(30, 30, 0xff0000ff);
    SDL_Rect at = {5, 5, 0, 0};
    blue->render(nullptr, &at, true);
    OrvaniSurface *snapshot = ScreenSnapshot();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->getWidth(), 1280);
    // Wiped first, so that lit pixels after the next draw can only come from the snapshot.
    shelltest::clearScreen();
    snapshot->render(nullptr, nullptr);
    shelltest::Box box = shelltest::litBox(shelltest::readScreen());
    EXPECT_EQ(box.x0, 5);
    EXPECT_EQ(box.x1, 34);
    delete snapshot;
    delete blue;
}

TEST(Surfaces, ConvertingTo32Bits)
{
    // Seven pixels of 3 bytes make 21, which SDL pads to a row of 24, so the source pitch is not
    // simply width times pixel size.
    SDL_Surface *rgb = SDL_CreateRGBSurfaceWithFormat(0, 7, 3, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 10, 20, 30));
    SDL_Surface *argb = convertToBPP32Surface(rgb);
    ASSERT_EQ(argb->format->BytesPerPixel, 4);
    EXPECT_EQ(argb->w, 7);
    Uint8 r, g, b;
    SDL_GetRGB(static_cast<uint32_t *>(argb->pixels)[0], argb->format, &r, &g, &b);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(b, 30);
    SDL_FreeSurface(argb);
}

} // namespace
