// Sized picture loads with their fallback, the bilinear scaler, the memory of
// missing theme icons, and the background cross-fade with its LED request.
#include "shell_test_env.h"

#include "deskui/shell/background.h"
#include "deskui/shell/bg_worker.h"
#include "deskui/shell/image_loader.h"
#include "deskui/shell/lru_cache.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/window.h"
#include "sandbox_support.h"

#include <SDL2/SDL_image.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A PNG of one colour; with rgb only (3 bytes a pixel) when alpha is false.
void writeSolidPng(const std::string &path, int w, int h, Uint8 r, Uint8 g, Uint8 b, bool alpha = true)
{
    SDL_Surface *image = alpha ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)
                               : SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(image, nullptr, SDL_MapRGBA(image->format, r, g, b, 255));
    shelltest::writeFile(path, "");
    ASSERT_EQ(IMG_SavePNG(image, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(image);
}

uint32_t pixelAt(const std::vector<uint32_t> &screen, int x, int y)
{
    return screen[static_cast<size_t>(y) * 1280 + x];
}

int red(uint32_t argb)
{
    return (argb >> 16) & 0xff;
}

int blue(uint32_t argb)
{
    return argb & 0xff;
}

TEST(Bilinear, TwoByTwoToFourByFourFollowsTheSampleSpacing)
{
    // Left column 0, right column 200 (in every channel).
    uint32_t src[4] = {0x00000000, 0xc8c8c8c8, 0x00000000, 0xc8c8c8c8};
    uint32_t dst[16] = {};
    resizeBilinear_cpu(src, dst, 2, 2, 4, 4, 0);
    // fx = x * (1 / 4): 0, 0.25, 0.5, 0.75 of the way to the right column.
    const uint32_t expectedRow[4] = {0x00000000, 0x32323232, 0x64646464, 0x96969696};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst[y * 4 + x], expectedRow[x]) << x << "," << y;
}

TEST(Bilinear, SwapsRedAndBlueOnly)
{
    uint32_t src[4] = {0x11223344, 0x11223344, 0x11223344, 0x11223344};
    uint32_t dst[1] = {};
    resizeBilinear_cpu(src, dst, 2, 2, 1, 1, 1);
    EXPECT_EQ(dst[0], 0x11443322u);
}

TEST(Bilinear, OnePixelWideOrHighSourcesStayInside)
{
    // Under the sanitizers a read past the source fails the test; the
    // pictures themselves are repeated.
    uint32_t column[3] = {0x01010101, 0x01010101, 0x01010101};
    std::vector<uint32_t> wide(8 * 6, 0);
    resizeBilinear_cpu(column, wide.data(), 1, 3, 8, 6, 0);
    for (uint32_t p : wide)
        EXPECT_EQ(p, 0x01010101u);
    uint32_t row[2] = {0x02020202, 0x02020202};
    std::vector<uint32_t> tall(3 * 5, 0);
    resizeBilinear_cpu(row, tall.data(), 2, 1, 3, 5, 0);
    for (uint32_t p : tall)
        EXPECT_EQ(p, 0x02020202u);
}

class Images : public testing::Test {
protected:
    void SetUp() override
    {
        shelltest::loadBuiltInSkin();
        free(gThemePath);
        gThemePath = strdup("/mnt/SDCARD/Themes/Test/");
        shelltest::removeTree("/mnt/SDCARD/Themes/Test");
        gIconCache.clear();
        gBgCache.clear();
        forgetMissingImages();
    }
    void TearDown() override
    {
        free(gThemePath);
        gThemePath = strdup("../res/");
        gIconCache.clear();
        gBgCache.clear();
        forgetMissingImages();
    }
};

TEST_F(Images, SizedLoadsScaleAnyPictureAndFallBackToTheTheme)
{
    writeSolidPng("/mnt/SDCARD/Imgs/FC/rgb.png", 30, 20, 250, 10, 20, false);
    OrvaniSurface *thumb = LoadOrvaniSurfaceSpecSized("/mnt/SDCARD/Imgs/FC/rgb.png", 90, 90, nullptr, false);
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->getWidth(), 90);
    EXPECT_EQ(thumb->getHeight(), 90);
    int w = 90, h = 90, pitch = 0, bpp = 0;
    uint32_t *pixels = thumb->getPixels(&pitch, &bpp, &w, &h);
    ASSERT_NE(pixels, nullptr);
    // Red stays red whatever the decoder's byte order was.
    EXPECT_EQ(red(pixels[45 * (pitch / 4) + 45]), 250);
    EXPECT_EQ(blue(pixels[45 * (pitch / 4) + 45]), 20);
    delete thumb;

    // The missing game picture gives the theme's fallback at the same size;
    // the built-in resources stand in for a theme that lacks it.
    OrvaniSurface *fallback =
        LoadOrvaniSurfaceSpecSized("/mnt/SDCARD/Imgs/FC/none.png", 40, 40, "skin/icon-app-default.png", true);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->getWidth(), 40);
    delete fallback;
    EXPECT_EQ(LoadOrvaniSurfaceSpecSized("/mnt/SDCARD/Imgs/FC/none.png", 40, 40, "skin/icon-app-default.png", false),
              nullptr);
    EXPECT_EQ(LoadOrvaniSurfaceSpecSized("/mnt/SDCARD/Imgs/FC/none.png", 40, 40, "skin/no-such.png", true), nullptr);
}

TEST_F(Images, WorkerThreadsDecodeWithoutTheRenderer)
{
    writeSolidPng("/mnt/SDCARD/Imgs/FC/a.png", 64, 64, 0, 200, 0);
    SDL_Surface *decoded = nullptr;
    SDL_Thread *worker = SDL_CreateThread(
        [](void *out) {
            *static_cast<SDL_Surface **>(out) = decodeImageSpecSized("/mnt/SDCARD/Imgs/FC/a.png", 80, 80, nullptr, false);
            return 0;
        },
        "decoder", &decoded);
    SDL_WaitThread(worker, nullptr);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->w, 80);
    EXPECT_EQ(decoded->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
    OrvaniSurface *surface = makeOrvaniSurface(decoded);
    ASSERT_NE(surface, nullptr);
    delete surface;
}

TEST_F(Images, IconsComeFromTheCacheAndAMissingOneIsNotLookedForAgain)
{
    OrvaniSurface *tip = getIconFromCache("skin/tips-A.png"); // from ../res/
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(getIconFromCache("skin/tips-A.png"), tip);
    EXPECT_EQ(getIconFromCache(nullptr), nullptr);

    EXPECT_EQ(getIconFromCache("skin/late.png"), nullptr);
    // It appears afterwards: still remembered as missing under this theme...
    writeSolidPng("/mnt/SDCARD/Themes/Test/skin/late.png", 8, 8, 1, 2, 3);
    EXPECT_EQ(getIconFromCache("skin/late.png"), nullptr);
    // ...until the theme folder changes.
    free(gThemePath);
    gThemePath = strdup("/mnt/SDCARD/Themes/Test/skin/../");
    EXPECT_NE(getIconFromCache("skin/late.png"), nullptr);
}

class Backgrounds : public Images {
protected:
    static uint64_t sNow;
    static uint64_t now() { return sNow; }
    void SetUp() override
    {
        Images::SetUp();
        resetBackground();
        gBackgroundClock = now;
        sNow = 1000;
        writeSolidPng("/tmp/bg/black.png", 1280, 720, 0, 0, 0);
        writeSolidPng("/tmp/bg/red.png", 1280, 720, 255, 0, 0);
        writeSolidPng("/tmp/bg/blue.png", 1280, 720, 0, 0, 255);
        sandbox::removeFile("/sys/class/led_anim/effect_lr");
    }
    void TearDown() override
    {
        resetBackground();
        Images::TearDown();
    }
    uint32_t drawAt(uint64_t time, const char *name, const char *color = "", const char *effect = "")
    {
        sNow = time;
        shelltest::clearScreen();
        draw_back_internal(name, color, effect);
        return pixelAt(shelltest::readScreen(), 640, 360);
    }
};
uint64_t Backgrounds::sNow = 0;

TEST_F(Backgrounds, ANewPictureFadesInAndACutFadeKeepsWhatWasShown)
{
    EXPECT_EQ(drawAt(1000, "/tmp/bg/black.png") & 0xffffff, 0u);
    EXPECT_EQ(gBackground.alpha, 255);
    s_bootFpsTimeout = 0;
    // A starts: alpha 0, fast frames asked for.
    EXPECT_EQ(red(drawAt(2000, "/tmp/bg/red.png")), 0);
    EXPECT_GE(s_bootFpsTimeout, 3000);
    // 250 ms in: A at 127 over black.
    EXPECT_NEAR(red(drawAt(2250, "/tmp/bg/red.png")), 127, 1);
    EXPECT_EQ(gBackground.alpha, 127);
    // Again from black: B asked for 100 ms into A's fade, and the composite
    // holds A at 51 over black.
    resetBackground();
    drawAt(1000, "/tmp/bg/black.png");
    drawAt(2000, "/tmp/bg/red.png");
    EXPECT_NEAR(red(drawAt(2100, "/tmp/bg/red.png")), 51, 1);
    uint32_t cut = drawAt(2100, "/tmp/bg/blue.png");
    EXPECT_NEAR(red(cut), 51, 1);
    EXPECT_EQ(blue(cut), 0);
    uint32_t half = drawAt(2350, "/tmp/bg/blue.png");
    EXPECT_NEAR(red(half), 51 * 128 / 255, 2);
    EXPECT_NEAR(blue(half), 127, 2);
    // After the 500 ms the picture alone, and the fade is over.
    EXPECT_EQ(drawAt(2700, "/tmp/bg/blue.png") & 0xffffff, 0x0000ffu);
    EXPECT_EQ(gBackground.alpha, 255);
    EXPECT_EQ(drawAt(5000, "/tmp/bg/blue.png") & 0xffffff, 0x0000ffu);
}

TEST_F(Backgrounds, AMissingPictureShowsTheThemeBackgroundUnderItsName)
{
    drawAt(1000, "");
    drawAt(2000, "/tmp/bg/none.png");
    EXPECT_EQ(gBackground.name, "/tmp/bg/none.png");
    EXPECT_TRUE(isKnownMissingImage(gThemePath, "/tmp/bg/none.png"));
}

TEST_F(Backgrounds, AnEffectRunsAloneAColourStartsTheLeds)
{
    sandbox::installFakeAt("/tmp/bg/effect.sh");
    sandbox::clearFakeCalls();
    drawAt(1000, "");
    drawAt(2000, "/tmp/bg/red.png", "FF0000", "/tmp/bg/effect.sh");
    for (int i = 0; i < 100 && sandbox::fakeCalls("effect.sh").empty(); ++i)
        SDL_Delay(20);
    EXPECT_EQ(sandbox::fakeCalls("effect.sh").size(), 1u);
    EXPECT_FALSE(sandbox::fileExists("/sys/class/led_anim/effect_lr"));

    drawAt(3000, "/tmp/bg/blue.png", "00FF00", "");
    EXPECT_EQ(sandbox::readFile("/sys/class/led_anim/effect_lr"), "1");
    EXPECT_EQ(sandbox::readFile("/sys/class/led_anim/effect_rgb_hex_lr"), "00FF00");
}

TEST(BackgroundWorker, AnEffectNameIsOneProgramPath)
{
    // A name with shell syntax is one program path, never a command line.
    sandbox::clearFakeCalls();
    BGEffectWorker hostile("/tmp/none; touch /tmp/injected");
    hostile.work();
    EXPECT_FALSE(sandbox::fileExists("/tmp/injected"));
}

} // namespace
