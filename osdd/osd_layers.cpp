/*
 * Divides the frame buffer into regions, shows two of them as display layers and fades those
 * layers in and out. orvani_osd_init_layers has to run first: it sets the base addresses and the
 * /dev/disp descriptor that the layer calls use, and starts one thread for each LayerFade. The
 * show functions build a step list and hand it over under the lock; the thread applies it step by
 * step through orvani_show_hlayer and publishes the alpha that the status queries read. The G2D
 * copy has a descriptor of its own, opened by og2d_init.
 */
#include "osd_layers.h"
#include "fade_steps.h"
#include "osd_files.h"

#include "common/logger.h"
#include "platform/disp.h"
#include "platform/framebuffer.h"
#include "platform/g2d.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {
const char kSuspendFlag[] = "/tmp/system_suspend";

int s_disp_fd = -1;
int s_g2d_fd = -1;
// Two views of the same memory: the physical base is for the display driver and the G2D engine,
// the mapped one for drawing by the CPU. An offset valid in one is valid in the other.
uint64_t s_phys_base = 0;
uint8_t *s_mapped_base = nullptr;

// One overlay layer's fade: the list the main thread hands over and the step
// the thread applies next. The list is swapped in whole under the lock, so a
// thread applies steps of the old or the new list, never a mix.
struct LayerFade {
    int layerNumber;
    const char *threadName;
    std::mutex mutex;
    std::condition_variable wake;
    LayerStepList list{};
    int index = -1; // -1: idle
    // Atomic because the status queries read it from other threads without taking the lock.
    std::atomic<int> currentAlpha{0};
    LayerWinStep current{};
};

// Never destroyed: the fade threads wait on them until the process ends, and
// destroying a condition with a waiter would block the exit.
LayerFade &s_menu_fade = *new LayerFade{kMenuLayer, "osdlayer", {}, {}, {}, -1, {0}, {}};
LayerFade &s_msg_fade = *new LayerFade{kMsgLayer, "msglayer", {}, {}, {}, -1, {0}, {}};

// Layers are numbered through the channels, four to each: layer 13 is layer 1 of channel 3.
uint32_t channelOf(int layerNumber) { return uint32_t(layerNumber / 4); }
uint32_t layerOf(int layerNumber) { return uint32_t(layerNumber % 4); }

// Passes the driver four 64-bit words, the second being the address of config. A get request fills
// that structure in place, so it must stay valid during the call.
int layerRequest(unsigned long request, DispLayerConfig *config)
{
    uint64_t args[4] = {0, uint64_t(reinterpret_cast<uintptr_t>(config)), 1, 0};
    return disp_request(s_disp_fd, request, args);
}

// Applies steps while a list is pending and sleeps on the condition
// otherwise, so an idle overlay costs no wake-ups.
void fadeThread(LayerFade *fade)
{
    pthread_setname_np(pthread_self(), fade->threadName);
    std::unique_lock<std::mutex> lock(fade->mutex);
    for (;;) {
        // The predicate also catches a list handed over before this thread began to wait, and
        // sends a spurious wake-up back to sleep.
        fade->wake.wait(lock, [fade] { return fade->index >= 0; });
        LayerWinStep step = fade->list.steps[fade->index];
        // Advanced while the lock is still held: a list arriving during the layer call sets the
        // index to 0, and nothing here overwrites that afterwards. With three steps the index runs
        // 0, 1, 2 and then -1.
        if (++fade->index >= fade->list.count)
            fade->index = -1;
        // The driver call runs without the lock, so startFade never has to wait for it.
        lock.unlock();
        orvani_show_hlayer(fade->layerNumber, step.alpha, step.x, step.y, step.width, step.height);
        fade->current = step;
        fade->currentAlpha.store(step.alpha);
        std::chrono::milliseconds pause(kFadeStepMs);
        // While the suspend flag file exists, each step lasts a second longer.
        if (fileExist(kSuspendFlag))
            pause += std::chrono::milliseconds(1000);
        lock.lock();
        // A new list starts at once; the rest of a list keeps its pace.
        fade->wake.wait_for(lock, pause, [fade] { return fade->index == 0; });
    }
}

// Replaces whatever is running and begins at the new list's first step. An empty list just stops
// the fade, and the layer keeps the last alpha applied to it.
void startFade(LayerFade *fade, const LayerStepList &list)
{
    {
        std::lock_guard<std::mutex> lock(fade->mutex);
        fade->list = list;
        fade->index = list.count > 0 ? 0 : -1;
    }
    fade->wake.notify_one();
}

// Clears the 720 x 1280 x 4 = 3686400 bytes of the portrait picture; the remainder of the
// 4194304-byte region is left as it is.
void clearLayerBuffer(int region)
{
    OsdCanvas buffer = osd_region(region);
    if (buffer.pixels)
        memset(buffer.pixels, 0, size_t(kPanelWidth) * kPanelHeight * 4);
}
} // namespace

// Callers must check pixels for null, which stands for both a bad region number and a missing
// mapping. Region 2, for example, starts 7372800 + 2 * 4194304 = 15761408 bytes into the frame
// buffer.
OsdCanvas osd_region(int region)
{
    if (!s_mapped_base || region < 0 || region >= kRegionCount)
        return OsdCanvas{nullptr, 0};
    uint64_t offset = kRegionBase + uint64_t(region) * kRegionSize;
    return OsdCanvas{s_mapped_base + offset, s_phys_base + offset};
}

// Closes an earlier descriptor before opening a new one, so a repeated call does not leak it. The
// mapping is only borrowed and must stay in place as long as regions are used.
void orvani_init_layer(uint64_t physicalBase, void *mappedBase)
{
    s_phys_base = physicalBase;
    s_mapped_base = static_cast<uint8_t *>(mappedBase);
    if (s_disp_fd >= 0)
        close(s_disp_fd);
    s_disp_fd = open("/dev/disp", O_RDWR | O_CLOEXEC);
}

// Works on channel 1, layer 0, which is not one of the overlay's own layers. The configuration is
// read first so that everything except the alpha and the z-order goes back as it was.
void disp2_ui_transparent(int flag, int zorder)
{
    DispLayerConfig config{};
    config.channel = 1;
    config.layer_id = 0;
    if (layerRequest(DISP_LAYER_GET_CONFIG, &config) != 0)
        oprintf("fail to get para\n");
    config.info.alpha_mode = flag ? 2 : 1;
    config.info.zorder = uint8_t(zorder);
    config.info.alpha_value = 255;
    if (layerRequest(DISP_LAYER_SET_CONFIG, &config) != 0)
        oprintf("fail to get para\n");
}

void *orvani_set_hlayer(int region, int layerNumber, int width, int height, int zorder, int alphaMode)
{
    if (region < 0 || region >= kRegionCount || layerNumber < 0 || layerNumber > 15)
        return nullptr;
    uint32_t channel = channelOf(layerNumber);
    uint32_t layer = layerOf(layerNumber);
    oprintf("orvani_set_layer: %d %u %u %d %d\n", region, channel, layer, width, height);
    DispLayerConfig config{};
    config.channel = channel;
    config.layer_id = layer;
    if (layerRequest(DISP_LAYER_GET_CONFIG, &config) != 0)
        oprintf("fail to get para\n");
    // What was read is dropped and the configuration built up from zero, so no earlier setting of
    // the layer survives. The window is always the whole panel; width and height describe only the
    // buffer.
    config = DispLayerConfig{};
    config.info.zorder = uint8_t(zorder);
    config.info.alpha_mode = uint8_t(alphaMode);
    config.info.alpha_value = 128;
    config.info.screen_win = DispRect{0, 0, uint32_t(kPanelWidth), uint32_t(kPanelHeight)};
    uint64_t address = s_phys_base + kRegionBase + uint64_t(region) * kRegionSize;
    for (int plane = 0; plane < 3; ++plane) {
        // ARGB8888 keeps all its channels in one plane, so only the first gets an address.
        config.info.fb.addr[plane] = plane == 0 ? address : 0;
        config.info.fb.size[plane] = DispSize{uint32_t(width), uint32_t(height)};
    }
    config.info.fb.format = 0; // ARGB8888
    // The canvases are drawn by blending onto a cleared surface, which leaves
    // premultiplied colour (osd_premultiply.h).
    config.info.fb.pre_multiply = 1;
    // The crop is in 32.32 fixed point, hence the shift: a width of 720 is stored as 720 * 2^32 =
    // 3092376453120.
    config.info.fb.crop = DispRect64{0, 0, int64_t(width) << 32, int64_t(height) << 32};
    config.enable = 1;
    config.channel = channel;
    config.layer_id = layer;
    if (layerRequest(DISP_LAYER_SET_CONFIG, &config) != 0)
        oprintf("fail to get para\n");
    // Read back for the log lines below only; nothing depends on the result.
    DispLayerConfig check{};
    check.channel = channel;
    check.layer_id = layer;
    if (layerRequest(DISP_LAYER_GET_CONFIG, &check) != 0)
        oprintf("fail to get para\n");
    oprintf("============== set to [layer%u@channel%u] =================\n", layer, channel);
    oprintf("====> video layer:%u %u\n", check.layer_id, check.channel);
    oprintf("====> video zorder:%d, alpha_mode:%d, alpha:%d\n", check.info.zorder, check.info.alpha_mode,
            check.info.alpha_value);
    oprintf("====> video format:%d %d\n", check.info.fb.format, check.info.fb.color_space);
    oprintf("====> video crop:%llu %llu %llu %llu\n", (unsigned long long)check.info.fb.crop.x,
            (unsigned long long)check.info.fb.crop.y, (unsigned long long)check.info.fb.crop.width,
            (unsigned long long)check.info.fb.crop.height);
    return s_mapped_base ? s_mapped_base + (address - s_phys_base) : nullptr;
}

// Changes only the alpha, the window and the enable bit of a layer that orvani_set_hlayer has
// configured; the buffer address, format and z-order come from the configuration read here. alpha
// is cut to 8 bits, so it must stay within 0..255: 256 would turn into 0.
void orvani_show_hlayer(int layerNumber, int alpha, int x, int y, int width, int height)
{
    if (layerNumber < 0 || layerNumber > 15)
        return;
    DispLayerConfig config{};
    config.channel = channelOf(layerNumber);
    config.layer_id = layerOf(layerNumber);
    if (layerRequest(DISP_LAYER_GET_CONFIG, &config) != 0)
        oprintf("fail to get para\n");
    config.info.alpha_mode = 2;
    config.info.alpha_value = uint8_t(alpha);
    config.info.screen_win = DispRect{x, y, uint32_t(width), uint32_t(height)};
    config.enable = 1;
    config.channel = channelOf(layerNumber);
    config.layer_id = layerOf(layerNumber);
    if (layerRequest(DISP_LAYER_SET_CONFIG, &config) != 0)
        oprintf("fail to get para\n");
}

// Returns as soon as the list is handed over; the layer itself changes later, on the fade thread.
void orvani_osd_show_osd(int show, int milliseconds)
{
    LayerStepList list;
    fade_build_menu_steps(show != 0, milliseconds, &list);
    startFade(&s_menu_fade, list);
}

void orvani_osd_show_msg(int show, int milliseconds)
{
    oprintf("orvani_osd_show_msg: %d, %d\n", show, milliseconds);
    LayerStepList list;
    fade_build_msg_steps(show != 0, milliseconds, &list);
    startFade(&s_msg_fade, list);
}

// Follows the steps already applied, not the last request: just after a show call it can still be
// false, and during a fade-out it stays true until a step with alpha 0 is applied.
bool orvani_osd_is_actived() { return s_menu_fade.currentAlpha.load() > 0; }
bool orvani_osd_is_msg_layer_shown() { return s_msg_fade.currentAlpha.load() > 0; }

int orvani_osd_init_layers()
{
    printf("orvani_osd_init_layers\n");
    int fd = open("/dev/fb0", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        printf("cat't open /dev/fb0 \n");
        return -1;
    }
    FbScreenInfo screen{};
    if (fb_get_screen_info(fd, &screen) != 0) {
        printf("cat't ioctl /dev/fb0 \n");
        close(fd);
        return -1;
    }
    uint64_t size = uint64_t(screen.xres_virtual) * screen.yres_virtual * (screen.bits_per_pixel / 8);
    printf("fb[%ux%u]slen[%llu], lcd[%ux%u] bpp:%u\n", screen.xres_virtual, screen.yres_virtual,
           (unsigned long long)size, screen.xres, screen.yres, screen.bits_per_pixel);
    FbMemoryInfo memory{};
    if (fb_get_memory_info(fd, &memory) != 0) {
        printf("cat't ioctl /dev/fb0 \n");
        close(fd);
        return -1;
    }
    // The four regions must lie inside both the mapping and the memory the
    // driver has: a smaller frame buffer would let the canvases run past it.
    uint64_t needed = kRegionBase + kRegionCount * kRegionSize;
    // The overlay needs 7372800 + 4 * 4194304 = 24150016 bytes. With 720 pixels of 32 bits to a
    // line, that takes a virtual height of at least 8386 lines.
    if (size < needed || size > memory.smem_len) {
        printf("fb memory of %llu bytes (device %u) cannot hold the overlay's %llu\n", (unsigned long long)size,
               memory.smem_len, (unsigned long long)needed);
        close(fd);
        return -1;
    }
    void *mapped = mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // The mapping remains valid after its descriptor is closed.
    close(fd);
    if (mapped == MAP_FAILED) {
        printf("cat't mmap /dev/fb0 \n");
        return -1;
    }
    // Has to come before the layer calls below, which use the base address and the descriptor it
    // sets.
    orvani_init_layer(memory.smem_start, mapped);
    disp2_ui_transparent(1, 4);
    orvani_set_hlayer(kRegionMenuLayer, kMenuLayer, kPanelWidth, kPanelHeight, 8, 0);
    orvani_set_hlayer(kRegionMsgLayer, kMsgLayer, kPanelWidth, kPanelHeight, 12, 2);
    // orvani_set_hlayer enabled both layers, so they are made fully transparent before their
    // buffers are wiped; old frame-buffer content is then not left showing meanwhile.
    orvani_show_hlayer(kMenuLayer, 0, 0, 0, kPanelWidth, kPanelHeight);
    orvani_show_hlayer(kMsgLayer, 0, 0, 0, kPanelWidth, kPanelHeight);
    clearLayerBuffer(kRegionMenuLayer);
    clearLayerBuffer(kRegionMsgLayer);
    // Started last, when the layers they change are configured. They are detached and loop until
    // the process ends.
    std::thread(fadeThread, &s_menu_fade).detach();
    std::thread(fadeThread, &s_msg_fade).detach();
    return 0;
}

int og2d_init()
{
    s_g2d_fd = open("/dev/g2d", O_RDWR | O_CLOEXEC);
    if (s_g2d_fd < 0) {
        printf("G2D driver open failed!\n");
        return -1;
    }
    printf("G2D fd=%d\n", s_g2d_fd);
    return 0;
}

// Both addresses are physical ones, as in OsdCanvas::physical, because the engine does not go
// through the process's mapping. og2d_init must have opened the device before.
int og2d_rotate_90_argb8888(uint64_t source, uint64_t target, int width, int height)
{
    G2dRotateCopy copy{source, target, uint32_t(width), uint32_t(height)};
    if (g2d_rotate270_copy(s_g2d_fd, &copy) != 0) {
        printf("g2d G2D_CMD_BITBLT_H fail\n");
        return -1;
    }
    return 0;
}
