#include "widget_view.h"

#include "music_paths.h"
#include "widget_draw.h"
#include "widget_keys.h"
#include "widget_paths.h"
#include "widget_skin.h"
#include "widget_song.h"

#include "common/logger.h"
#include "common/whole_file.h"

#include <SDL_image.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

SDL_Surface *sSurface;
// followThemeChange frees and replaces it on the frame thread, so no pointer to it may be kept
// across frames.
SDL_Surface *sDisabledSurface;

namespace {
WidgetView sView;
// Holds a thread to join only while sStarted is true.
pthread_t sThread;
bool sStarted = false;
std::atomic<bool> sStop{false};

// The status file and the tag dump are small; more is not theirs.
constexpr size_t kMaxFileBytes = 256 * 1024;

// The tag dump changes once per song; it is parsed again only when the file
// is another one or has changed.
struct DumpCache {
    bool valid = false;
    struct stat seen = {};
    TagDump dump;
};
DumpCache sDump;

const TagDump &currentTagDump()
{
    struct stat st;
    if (stat(SONG_INFO_FILE, &st) != 0) {
        sDump = DumpCache();
        return sDump.dump;
    }
    if (sDump.valid && sameFileVersion(st, sDump.seen))
        return sDump.dump;
    std::string text;
    sDump = DumpCache();
    if (readWholeFile(SONG_INFO_FILE, kMaxFileBytes, &text) == WholeFile::Read) {
        sDump.dump = widget_parse_tag_dump(text.data(), text.size());
        sDump.seen = st;
        sDump.valid = true;
    }
    return sDump.dump;
}

void copyToCanvas(const WidgetView &view, SDL_Surface *picture)
{
    SDL_LockSurface(picture);
    // Canvas rows lie close together, while the surface may pad its own: at width 301 a row is
    // 1204 bytes and the pitch may be more. One copy can move the whole picture only when the two
    // agree.
    const size_t row = static_cast<size_t>(view.width) * 4;
    auto *out = static_cast<unsigned char *>(view.canvas);
    const auto *in = static_cast<const unsigned char *>(picture->pixels);
    if (static_cast<size_t>(picture->pitch) == row)
        memcpy(out, in, row * view.height);
    else
        for (int y = 0; y < view.height; ++y)
            memcpy(out + row * y, in + static_cast<size_t>(picture->pitch) * y, row);
    SDL_UnlockSurface(picture);
}

// The picture just shown, for a person to look at. Written beside and
// renamed, so no link planted in /tmp is followed.
void dumpPicture(SDL_Surface *picture, const char *path)
{
    std::string temporary = std::string(path) + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0)
        return;
    FILE *fp = fdopen(fd, "wb");
    // The 0 leaves fp open when the BMP writer closes rw, so that fclose below can report a failed
    // flush.
    SDL_RWops *rw = fp ? SDL_RWFromFP(fp, 0) : nullptr;
    bool saved = rw && SDL_SaveBMP_RW(picture, rw, 1) == 0;
    if (fp)
        saved = fclose(fp) == 0 && saved;
    else
        close(fd);
    // mkstemp creates the file for its owner alone; the chmod lets others read it.
    if (!saved || chmod(name.data(), 0644) != 0 || rename(name.data(), path) != 0)
        unlink(name.data());
    unlink(WIDGET_DUMP_FLAG);
}

// The caller owns the result and still has to free image. Nothing is scaled: what lies beyond the
// canvas is cut off, and what the image leaves uncovered stays transparent.
SDL_Surface *surfaceHolding(const WidgetView &view, SDL_Surface *image)
{
    SDL_Surface *surface = widget_create_surface(view.width, view.height);
    if (surface) {
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 0));
        // Its own alpha values are kept, not blended onto the black.
        SDL_SetAlpha(image, 0, 0);
        SDL_BlitSurface(image, nullptr, surface, nullptr);
    }
    return surface;
}

// Counts the skin reloads, so a frame after one is drawn afresh.
int sThemeGeneration = 0;
// What the canvas shows now; a frame that would show the same is skipped.
std::string sShownKey;

void followThemeChange(const WidgetView &view)
{
    // The order matters: taking the file fills sThemePath, which access then checks.
    if (!widget_take_theme_file() || access(sThemePath, F_OK) != 0)
        return;
    ++sThemeGeneration;
    uninit_skin();
    init_skin();
    std::string themed = std::string(sThemePath) + "music_default.png";
    SDL_Surface *image = nullptr;
    if (access(themed.c_str(), F_OK) == 0) {
        image = IMG_Load(themed.c_str());
        oprintf("theme changed load %s return %p\n", themed.c_str(), static_cast<void *>(image));
        if (!image) {
            image = IMG_Load(WIDGET_DEFAULT_PICTURE);
            oprintf("load default %s return %p\n", WIDGET_DEFAULT_PICTURE, static_cast<void *>(image));
        }
    } else {
        image = IMG_Load(WIDGET_DEFAULT_PICTURE);
        oprintf("theme changed load %s return %p\n", WIDGET_DEFAULT_PICTURE, static_cast<void *>(image));
    }
    if (!image)
        return;
    SDL_Surface *replacement = surfaceHolding(view, image);
    SDL_FreeSurface(image);
    // The old picture goes only once its successor exists, so a failed load leaves something to
    // show.
    if (replacement) {
        SDL_FreeSurface(sDisabledSurface);
        sDisabledSurface = replacement;
    }
}

void *view_thread(void *)
{
    oprintf("view_thread start\n");
    struct timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (!sStop.load()) {
        widget_view_frame(sView);
        // Paced by the monotonic clock: a slow frame shortens the pause, a
        // late one does not make the next frames hurry.
        next.tv_nsec += static_cast<long>(sView.periodMs) * 1000000L;
        // With a 40 ms period, 980000000 ns becomes 1020000000, which carries over as one second
        // and 20000000 ns.
        while (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // A missed deadline restarts the schedule from now, without a pause. Otherwise the sleep
        // runs to an absolute time, so one cut short by a signal resumes without growing longer.
        if (now.tv_sec > next.tv_sec || (now.tv_sec == next.tv_sec && now.tv_nsec >= next.tv_nsec))
            next = now;
        else
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
            }
    }
    return nullptr;
}
} // namespace

void widget_view_build_disabled(const WidgetView &view)
{
    SDL_Surface *image = nullptr;
    if (sThemePath[0]) {
        std::string themed = std::string(sThemePath) + "/music_default.png";
        if (access(themed.c_str(), F_OK) == 0)
            image = IMG_Load(themed.c_str());
    }
    // Also taken when the theme's picture exists but cannot be decoded.
    if (!image)
        image = IMG_Load(WIDGET_DEFAULT_PICTURE);
    if (image) {
        sDisabledSurface = surfaceHolding(view, image);
        SDL_FreeSurface(image);
        return;
    }
    sDisabledSurface = widget_create_surface(view.width, view.height);
    if (sDisabledSurface) {
        SDL_FillRect(sDisabledSurface, nullptr, SDL_MapRGBA(sDisabledSurface->format, 0, 0, 0, 255));
        drawWidget(sDisabledSurface, "", "", "", "", 0, 0, true);
    }
}

void widget_view_frame(const WidgetView &view)
{
    // A theme file that arrives meanwhile is left for the first frame after the suspend.
    if (access(SUSPEND_FLAG, F_OK) == 0)
        return;
    followThemeChange(view);

    std::string text;
    WholeFile read = readWholeFile(PLAYER_STATUS_FILE, kMaxFileBytes, &text);
    if (read == WholeFile::Unreadable)
        return;
    WidgetStatus status;
    // A status caught half written does not parse; the canvas keeps its picture until a later
    // frame reads a whole one.
    if (read == WholeFile::Read && !widget_parse_status(text.data(), text.size(), &status))
        return;
    const TagDump &dump = currentTagDump();

    // The picture depends on these alone; most frames of a song find them
    // unchanged (the player rewrites its status twice a second), and such a
    // frame costs no drawing and no copy.
    std::string key = std::to_string(sThemeGeneration) + '\n' + std::to_string(widget_focus()) + '\n';
    if (read == WholeFile::Read) {
        key += text + '\n' + dump.inputPath + '\n' + dump.title + '\n' + dump.artist + '\n';
        // The number returned for the cover joins the key, so a change in it alone forces a
        // drawing.
        if (status.status == "playing")
            key += std::to_string(widget_cover_update(status.filename));
    } else {
        key += "no status";
    }
    bool dumpWanted = access(WIDGET_DUMP_FLAG, F_OK) == 0;
    if (key == sShownKey && !dumpWanted)
        return;

    SDL_Surface *shown = sDisabledSurface;
    const char *dumpPath = WIDGET_DUMP_DISABLED;
    if (read == WholeFile::Read) {
        bool matches = widget_song_matches(status.filename, dump.inputPath);
        std::string title = widget_repair_tag(status.title, matches, dump.title);
        std::string artist = widget_repair_tag(status.artist, matches, dump.artist);
        drawWidget(sSurface, status.filename, status.status, title, artist, status.position, status.duration,
                   false);
        shown = sSurface;
        dumpPath = WIDGET_DUMP_DRAWN;
    }
    if (!shown)
        return;
    copyToCanvas(view, shown);
    // Set only after the copy, so a frame that ended early is not taken for shown.
    sShownKey = key;
    if (dumpWanted)
        dumpPicture(shown, dumpPath);
}

int widget_view_start(const WidgetView &view)
{
    sView = view;
    // Cleared before the thread exists, or a start after a stop would end at once.
    sStop = false;
    if (pthread_create(&sThread, nullptr, view_thread, nullptr) != 0) {
        oprintf("start view_thread failed\n");
        return -1;
    }
    sStarted = true;
    return 0;
}

void widget_view_stop()
{
    if (!sStarted)
        return;
    sStop = true;
    // Waits for the frame in hand and the pause after it, so stopping can take about a period.
    pthread_join(sThread, nullptr);
    sStarted = false;
}
