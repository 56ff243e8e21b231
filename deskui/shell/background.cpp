/*
 * Draws one frame of the background and moves a running fade forward by the time passed.
 * draw_back_internal compares the wanted name with the one in gBackground: a new name starts a
 * fade, the same name continues it or shows the finished composite. An alpha of 255 marks the
 * resting state, so a running fade must stay below it. The fade advances only when a frame is
 * drawn, and sFadeStart counts only while one runs. Rendering into the composite must be followed
 * by resetting the render target, or later drawing would miss the screen.
 */
#include "deskui/shell/background.h"

#include "common/device_control.h"
#include "common/file_helpers.h"
#include "common/logger.h"
#include "deskui/shell/bg_worker.h"
#include "deskui/shell/image_loader.h"
#include "deskui/shell/lru_cache.h"
#include "deskui/shell/monotonic.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/window.h"

BackgroundData gBackground;
const char *const kBackgroundChanged = "__background_changed__";
uint64_t (*gBackgroundClock)() = monotonicMs;

BackgroundData::~BackgroundData()
{
    // Null after resetBackground, so nothing is left to free at exit once that has run.
    delete composite;
}

namespace {
uint64_t sFadeStart = 0;

// The picture of a name: the theme's background for "", else the cached or
// newly loaded file, else (not loadable) the theme's background. A picture
// that failed once is not looked for again under the same theme.
OrvaniSurface *pictureOf(const std::string &name)
{
    if (name.empty())
        return background;
    // The suffix keeps this entry apart from one cached under the bare name.
    std::string key = name + "_background";
    if (auto *cached = static_cast<OrvaniSurface *>(gBgCache.get(key)))
        return cached;
    if (isKnownMissingImage(gThemePath, name.c_str()))
        return background;
    OrvaniSurface *picture = LoadOrvaniSurface(gThemePath, name.c_str());
    if (!picture) {
        rememberMissingImage(gThemePath, name.c_str());
        return background;
    }
    gBgCache.put(key, picture);
    return picture;
}

// Renders picture at alpha with blending, then gives it back its own.
void renderFaded(OrvaniSurface *picture, uint8_t alpha)
{
    uint8_t ownAlpha = 255;
    SDL_BlendMode ownMode = SDL_BLENDMODE_BLEND;
    // The surface is shared through the cache or is the theme's own, so its alpha and mode are
    // saved here and put back; otherwise a later full draw would come out faded.
    picture->getAlpha(&ownAlpha);
    picture->getBlendMode(&ownMode);
    picture->setAlpha(alpha);
    picture->setBlendMode(SDL_BLENDMODE_BLEND);
    picture->render(nullptr, nullptr);
    picture->setAlpha(ownAlpha);
    picture->setBlendMode(ownMode);
}

void applyLed(const std::string &color, const std::string &effect)
{
    // An effect wins over a colour, and with both empty the LEDs are left as they are. The worker
    // thread takes over the new job and deletes it.
    if (!effect.empty()) {
        mBGEffectThread.addWorker(new BGEffectWorker(effect));
    } else if (!color.empty()) {
        setLEDLR(color.c_str(), 500, 1);
        write2File("/sys/class/led_anim/effect_lr", "1");
    }
}

void fadeFrame(OrvaniSurface *picture)
{
    // The composite goes first as the base; the new picture covers it more with each frame.
    gBackground.composite->render(nullptr, nullptr);
    renderFaded(picture, gBackground.alpha);
}

void startFade(const std::string &name)
{
    // With alpha 0 the first frame of a fade still looks like the composite alone. Recording the
    // name now makes the next call continue this fade instead of starting another.
    gBackground.alpha = 0;
    gBackground.name = name;
    sFadeStart = gBackgroundClock();
}
} // namespace

void draw_back_internal(std::string name, std::string color, std::string effect)
{
    OrvaniSurface *picture = pictureOf(name);
    // With neither the picture nor a theme background nothing is drawn and the record stays as it
    // was, so the next frame tries again.
    if (!picture)
        return;
    if (!gBackground.composite) {
        gBackground.composite = CreateSurface(picture->getWidth(), picture->getHeight());
        if (!gBackground.composite) {
            // Without a composite there is nothing to fade from, so the picture is drawn directly
            // and the next frame tries to create one again.
            picture->render(nullptr, nullptr);
            return;
        }
        gBackground.alpha = 255;
        gBackground.name = name;
        SetRenderTarget(gBackground.composite);
        picture->render(nullptr, nullptr);
        SetRenderTarget(nullptr);
        gBackground.composite->render(nullptr, nullptr);
        return;
    }
    if (name == gBackground.name) {
        if (gBackground.alpha == 255) {
            gBackground.composite->render(nullptr, nullptr);
            return;
        }
        uint64_t elapsed = gBackgroundClock() - sFadeStart;
        if (elapsed >= kBackgroundFadeMs) {
            // The finished picture is baked into the composite, which alone is drawn from the next
            // frame on, and is also drawn to the screen for this frame.
            SetRenderTarget(gBackground.composite);
            picture->render(nullptr, nullptr);
            SetRenderTarget(nullptr);
            picture->render(nullptr, nullptr);
            gBackground.alpha = 255;
            return;
        }
        // Elapsed is below 500 here, so 250 ms gives 127 and 499 ms gives 254; 255 is not reached
        // before the fade has ended.
        gBackground.alpha = static_cast<uint8_t>(elapsed * 255 / kBackgroundFadeMs);
        fadeFrame(picture);
        return;
    }
    // Reached only when the name changes, so the boost is asked for once per fade and not on each
    // frame.
    touchBoostFps(3000);
    if (gBackground.alpha == 255) {
        startFade(name);
        oprintf("background start transform to %s, alpha=%d, effect=%s, color=%s\n", name.c_str(),
                gBackground.alpha, effect.c_str(), color.c_str());
    } else {
        // Freeze what the screen shows now, the old picture part-way in.
        OrvaniSurface *fading = pictureOf(gBackground.name);
        if (fading) {
            SetRenderTarget(gBackground.composite);
            renderFaded(fading, gBackground.alpha);
            SetRenderTarget(nullptr);
        }
        oprintf("background transforming alpha %d, start new transform %s, effect %s, color %s\n",
                gBackground.alpha, name.c_str(), effect.c_str(), color.c_str());
        startFade(name);
    }
    // pictureOf may have evicted an older cache entry, never the one in hand
    // (it is the most recent), so picture is still valid here.
    applyLed(color, effect);
    fadeFrame(picture);
}

OrvaniSurface *backgroundUnderlay()
{
    return gBackground.composite ? gBackground.composite : background;
}

void resetBackground()
{
    delete gBackground.composite;
    gBackground.composite = nullptr;
    // With no composite, the next draw makes a new one and shows its picture at once, without a
    // fade.
    gBackground.name.clear();
    gBackground.alpha = 255;
}
