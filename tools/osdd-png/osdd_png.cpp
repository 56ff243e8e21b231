// osdd-png: what the overlay shows, as a PNG file. Reads the overlay's layer
// buffers from the sandbox's frame buffer file and writes them turned back to
// the landscape screen, or composed over a picture of the program in front
// the way the display engine blends the layers recorded by the display stand-in.
//
//   osdd-png [--fb FILE] [--layer toast|menu] [--portrait] OUT.png
//   osdd-png [--fb FILE] [--state DIR] --over SCREEN.png OUT.png
// FILE is the frame buffer (/dev/fb0), DIR the display stand-in's state
// folder (/var/lib/orvani-host): a sandbox root's files from outside it.
#include "platform/disp.h"
#include "platform/host_state.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr uint64_t kRegionBase = 7372800;
constexpr uint64_t kRegionSize = 4194304;
constexpr int kPanelW = 720, kPanelH = 1280; // the portrait layer buffers
constexpr int kScreenW = 1280, kScreenH = 720;

struct Layer {
    int region;
    uint32_t channel;
    const char *name;
    std::vector<uint32_t> pixels; // portrait ARGB
    DispLayerConfig config{};
    bool recorded = false;
};

bool readRegion(const char *fb, int region, std::vector<uint32_t> *pixels)
{
    FILE *fp = fopen(fb, "rb");
    if (!fp)
        return false;
    pixels->assign(size_t(kPanelW) * kPanelH, 0);
    bool ok = fseeko(fp, off_t(kRegionBase + region * kRegionSize), SEEK_SET) == 0 &&
              fread(pixels->data(), 4, pixels->size(), fp) == pixels->size();
    fclose(fp);
    return ok;
}

bool readConfig(const char *state, Layer *layer)
{
    std::string path = std::string(state) + "/disp_layer_" + std::to_string(layer->channel) + "_0";
    FILE *fp = fopen(path.c_str(), "rb");
    if (!fp)
        return false;
    layer->recorded = fread(&layer->config, sizeof layer->config, 1, fp) == 1;
    fclose(fp);
    return layer->recorded;
}

// The landscape screen pixel (x, y) is portrait pixel (y, 1279 - x): the
// inverse of the 270-degree copy from canvas to layer buffer.
uint32_t landscapeAt(const std::vector<uint32_t> &portrait, int x, int y)
{
    return portrait[size_t(kScreenW - 1 - x) * kPanelW + y];
}

// The layer's pixel that the panel shows at portrait position (px, py): the
// whole buffer is scaled into the layer's screen window.
bool windowPixel(const Layer &layer, int px, int py, uint32_t *argb)
{
    const DispRect &win = layer.config.info.screen_win;
    if (win.width == 0 || win.height == 0 || px < win.x || py < win.y || px >= win.x + int(win.width) ||
        py >= win.y + int(win.height))
        return false;
    int sx = int(int64_t(px - win.x) * kPanelW / win.width);
    int sy = int(int64_t(py - win.y) * kPanelH / win.height);
    *argb = layer.pixels[size_t(sy) * kPanelW + sx];
    return true;
}

uint32_t straight(uint32_t p)
{
    uint32_t a = p >> 24;
    if (a == 0 || a == 255)
        return p;
    auto channel = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return a << 24 | channel((p >> 16) & 255) << 16 | channel((p >> 8) & 255) << 8 | channel(p & 255);
}

SDL_Surface *newScreen(int w, int h)
{
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
}

int usage()
{
    fprintf(stderr, "usage: osdd-png [--fb FILE] [--layer toast|menu] [--portrait] OUT.png\n"
                    "       osdd-png [--fb FILE] [--state DIR] --over SCREEN.png OUT.png\n");
    return 64;
}
} // namespace

int main(int argc, char **argv)
{
    const char *fb = "/dev/fb0";
    const char *over = nullptr;
    const char *state = PLATFORM_HOST_STATE_DIR;
    const char *out = nullptr;
    std::string which = "toast";
    bool portrait = false;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--fb") && i + 1 < argc)
            fb = argv[++i];
        else if (!strcmp(argv[i], "--state") && i + 1 < argc)
            state = argv[++i];
        else if (!strcmp(argv[i], "--layer") && i + 1 < argc)
            which = argv[++i];
        else if (!strcmp(argv[i], "--over") && i + 1 < argc)
            over = argv[++i];
        else if (!strcmp(argv[i], "--portrait"))
            portrait = true;
        else if (argv[i][0] != '-' && !out)
            out = argv[i];
        else
            return usage();
    }
    if (!out || (which != "toast" && which != "menu"))
        return usage();

    Layer menu{0, 2, "menu", {}, {}, false};
    Layer toast{1, 3, "toast", {}, {}, false};
    for (Layer *layer : {&menu, &toast}) {
        if (!readRegion(fb, layer->region, &layer->pixels)) {
            fprintf(stderr, "osdd-png: cannot read the %s layer buffer from %s\n", layer->name, fb);
            return 1;
        }
    }

    SDL_Surface *image = nullptr;
    if (!over) {
        Layer &layer = which == "menu" ? menu : toast;
        // A PNG holds straight colour: a premultiplied layer's is divided out.
        bool premultiplied = readConfig(state, &layer) && layer.config.info.fb.pre_multiply;
        image = portrait ? newScreen(kPanelW, kPanelH) : newScreen(kScreenW, kScreenH);
        auto *px = static_cast<uint32_t *>(image->pixels);
        for (int y = 0; y < image->h; ++y)
            for (int x = 0; x < image->w; ++x) {
                uint32_t p = portrait ? layer.pixels[size_t(y) * kPanelW + x] : landscapeAt(layer.pixels, x, y);
                px[size_t(y) * (image->pitch / 4) + x] = premultiplied ? straight(p) : p;
            }
    } else {
        SDL_Surface *loaded = IMG_Load(over);
        if (!loaded) {
            fprintf(stderr, "osdd-png: cannot read %s: %s\n", over, IMG_GetError());
            return 1;
        }
        SDL_Surface *base = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        if (!base || base->w != kScreenW || base->h != kScreenH) {
            fprintf(stderr, "osdd-png: %s is not a %dx%d screen\n", over, kScreenW, kScreenH);
            return 1;
        }
        std::vector<Layer *> layers;
        for (Layer *layer : {&menu, &toast})
            if (readConfig(state, layer) && layer->config.enable)
                layers.push_back(layer);
        std::sort(layers.begin(), layers.end(),
                  [](const Layer *a, const Layer *b) { return a->config.info.zorder < b->config.info.zorder; });
        image = newScreen(kScreenW, kScreenH);
        auto *dst = static_cast<uint32_t *>(image->pixels);
        const auto *src = static_cast<const uint32_t *>(base->pixels);
        for (int y = 0; y < kScreenH; ++y) {
            for (int x = 0; x < kScreenW; ++x) {
                uint32_t p = src[size_t(y) * (base->pitch / 4) + x];
                double r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
                // The landscape pixel lies at this portrait panel position.
                int ppx = y, ppy = kScreenW - 1 - x;
                for (const Layer *layer : layers) {
                    uint32_t q;
                    if (!windowPixel(*layer, ppx, ppy, &q))
                        continue;
                    const DispLayerInfo &info = layer->config.info;
                    double pixelAlpha = info.alpha_mode == 1 ? 1.0 : (q >> 24) / 255.0;
                    double global = info.alpha_mode == 0 ? 1.0 : info.alpha_value / 255.0;
                    double a = pixelAlpha * global;
                    // A premultiplied pixel's colour has its alpha in it already.
                    double colour = info.fb.pre_multiply && info.alpha_mode != 1 ? global : a;
                    r = r * (1 - a) + ((q >> 16) & 255) * colour;
                    g = g * (1 - a) + ((q >> 8) & 255) * colour;
                    b = b * (1 - a) + (q & 255) * colour;
                }
                dst[size_t(y) * (image->pitch / 4) + x] =
                    0xFF000000u | uint32_t(r + 0.5) << 16 | uint32_t(g + 0.5) << 8 | uint32_t(b + 0.5);
            }
        }
        SDL_FreeSurface(base);
    }
    if (IMG_SavePNG(image, out) != 0) {
        fprintf(stderr, "osdd-png: cannot write %s: %s\n", out, IMG_GetError());
        return 1;
    }
    SDL_FreeSurface(image);
    return 0;
}
