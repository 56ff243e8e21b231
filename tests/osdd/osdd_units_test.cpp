// The overlay daemon's parts that need no running daemon: the toast format,
// the fade steps, the toast slots, the file routines, the bounds of the
// pictures it decodes and the host G2D copy.
#include "osdd/fade_steps.h"
#include "common/logger.h"
#include "osdd/osd_files.h"
#include "osdd/osd_images.h"
#include "osdd/osd_input.h"
#include "osdd/osd_joystick.h"
#include "osdd/osd_msg.h"
#include "osdd/osd_premultiply.h"
#include "osdd/osd_toast.h"
#include "platform/g2d.h"
#include "sandbox_support.h"

#include <SDL2/SDL_image.h>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Passes the length along with the bytes, so the empty string reaches the parser as zero bytes.
bool parse(const std::string &json, OsdToast *toast)
{
    return osd_msg_parse_toast(json.data(), json.size(), toast);
}

// Message and duration are enough for a toast. The default place and width belong together: 980 +
// 300 = 1280, so the toast ends at the right edge of a canvas 1280 wide.
TEST(ToastFormat, DefaultsOfAMessageWithADuration)
{
    OsdToast t;
    ASSERT_TRUE(parse(R"({"message":"Hi","duration":2000})", &t));
    EXPECT_EQ(t.kind, TOAST_NONE);
    EXPECT_STREQ(t.id, "");
    EXPECT_EQ(t.sizeClass, 0);
    EXPECT_EQ(t.remaining, 2000);
    EXPECT_EQ(t.fontSize, 32);
    EXPECT_EQ(t.fontColor, 0u);
    EXPECT_EQ(t.x, 980);
    EXPECT_EQ(t.y, 100);
    EXPECT_EQ(t.width, 300);
    EXPECT_EQ(t.height, 80);
}

// A member of the wrong type does not refuse the whole toast, it just falls back to its default:
// "w":"9" leaves the width at 300. This leniency covers the optional members; message and duration
// must have the right type, as the next test shows.
TEST(ToastFormat, MembersIgnoreLetterCaseAndWrongTypesCountAsMissing)
{
    OsdToast t;
    ASSERT_TRUE(parse(R"({"TYPE":"volume","Id":"v","MESSAGE":"12","Duration":500,"SIZE":1,"x":"5","y":7,
                         "FontColor":"0xFF00FF00","fontsize":3,"w":"9"})", &t));
    EXPECT_EQ(t.kind, TOAST_VOLUME);
    EXPECT_STREQ(t.id, "v");
    EXPECT_EQ(t.sizeClass, 1);
    EXPECT_EQ(t.x, 980); // a string is no number
    EXPECT_EQ(t.y, 7);
    EXPECT_EQ(t.width, 300);
    EXPECT_EQ(t.fontColor, 0xFF00FF00u);
    EXPECT_EQ(t.fontSize, 32); // below 6 means 32
}

// A toast needs an object with a non-empty text as message and a number above zero as duration. A
// width or height of 7 refuses the toast rather than falling back to the default, and so does a
// missing closing brace.
TEST(ToastFormat, RefusedToasts)
{
    const char *refused[] = {
        "",
        "not json",
        "[1,2]",
        R"({"duration":2000})",
        R"({"message":"","duration":2000})",
        R"({"message":"x"})",
        R"({"message":"x","duration":0})",
        R"({"message":"x","duration":-5})",
        R"({"message":"x","duration":2000,"w":7})",
        R"({"message":"x","duration":2000,"h":7})",
        R"({"message":5,"duration":2000})",
        R"({"message":"x","duration":"2000"})",
        R"({"message":"x","duration":2000)",
    };
    for (const char *json : refused) {
        // A new toast for each text, so nothing parsed from an earlier row is carried into this
        // one.
        OsdToast t;
        EXPECT_FALSE(parse(json, &t)) << json;
    }
}

// Out-of-range values are treated in two ways. Size classes beyond 0 to 4 and colours that are no
// 32-bit hex number fall back to 0, while large font sizes, positions and durations are clamped:
// 1e300 becomes 65536 for x and 2147483647 for the duration, so neither overflows an int.
TEST(ToastFormat, ValuesAndTheirBounds)
{
    struct Case {
        const char *members;
        int sizeClass, fontSize, x, remaining;
        uint32_t colour;
    } cases[] = {
        {R"("size":4)", 4, 32, 980, 2000, 0},
        {R"("size":5)", 0, 32, 980, 2000, 0},
        {R"("size":-1)", 0, 32, 980, 2000, 0},
        {R"("fontsize":6)", 0, 6, 980, 2000, 0},
        {R"("fontsize":100000)", 0, kToastMaxFontSize, 980, 2000, 0},
        {R"("fontcolor":"8000ff00")", 0, 32, 980, 2000, 0x8000FF00u},
        {R"("fontcolor":"green")", 0, 32, 980, 2000, 0},
        {R"("fontcolor":"1FFFFFFFF")", 0, 32, 980, 2000, 0},
        {R"("x":1e300)", 0, 32, 65536, 2000, 0},
        {R"("x":-1e300)", 0, 32, -65536, 2000, 0},
        {R"("duration":1e300)", 0, 32, 980, 2147483647, 0},
    };
    for (const Case &c : cases) {
        OsdToast t;
        std::string json = std::string(R"({"message":"m","duration":2000,)") + c.members + "}";
        // A row that brings its own duration gets a text without the standard one, since the same
        // member twice would leave open which of them counts.
        if (std::string(c.members).find("duration") != std::string::npos)
            json = std::string(R"({"message":"m",)") + c.members + "}";
        ASSERT_TRUE(parse(json, &t)) << json;
        EXPECT_EQ(t.sizeClass, c.sizeClass) << json;
        EXPECT_EQ(t.fontSize, c.fontSize) << json;
        EXPECT_EQ(t.x, c.x) << json;
        EXPECT_EQ(t.remaining, c.remaining) << json;
        EXPECT_EQ(t.fontColor, c.colour) << json;
    }
}

TEST(ToastFormat, KindsByTypeName)
{
    const char *names[] = {"info", "error", "warning", "success", "volume", "backlight", "batterylow", "chargeron",
                           "chargeroff"};
    // The kinds are numbered from 1 in the order of this list, so a name inserted in the middle
    // shifts all those after it.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(osd_msg_kind(names[i]), i + 1) << names[i];
    EXPECT_EQ(osd_msg_kind("letter"), 0);
    // Letter case is ignored in member names but not in the type's value: "Volume" is an unknown
    // kind.
    EXPECT_EQ(osd_msg_kind("Volume"), 0);
    EXPECT_STREQ(osd_msg_kind_icon(TOAST_VOLUME), "icon_volume.png");
    EXPECT_STREQ(osd_msg_kind_icon(TOAST_ERROR), "icon_fail.png");
    EXPECT_EQ(osd_msg_kind_icon(0), nullptr);
}

TEST(ToastFormat, LongValues)
{
    // A message is cut on a character boundary, a path too long is left out.
    std::string message;
    // 400 characters make 1200 bytes, more than the message holds.
    for (int i = 0; i < 400; ++i)
        message += "\xe4\xbd\xa0"; // three bytes each
    std::string path = "/" + std::string(300, 'a');
    std::string json = R"({"message":")" + message + R"(","duration":9,"bg":")" + path + R"(","icon":")" +
                       path.substr(0, 259) + R"(","id":")" + std::string(100, 'i') + R"("})";
    OsdToast t;
    ASSERT_TRUE(parse(json, &t));
    // 1023 bytes are exactly 341 characters of three bytes, so the text ends on a whole one.
    EXPECT_EQ(strlen(t.message), 1023u - 1023u % 3);
    EXPECT_STREQ(t.bg, "");
    // 259 bytes is a length that still fits, while the 301 bytes of the background above leave
    // that member empty. A path cut short would name another file.
    EXPECT_EQ(std::string(t.icon), path.substr(0, 259));
    // An id, unlike a path, is cut to what fits: 63 of the 100 bytes.
    EXPECT_EQ(strlen(t.id), 63u);
}

// The counts fit one step per 16 ms plus the starting one: 250 / 16 = 15, so 16 steps with alpha
// 255 * i / 15, from 0 through 17 and 238 to 255. Closing has no fade, just one step to alpha 0.
TEST(FadeSteps, QuickMenuFadesInOverSixteenSteps)
{
    LayerStepList list;
    fade_build_menu_steps(true, 250, &list);
    ASSERT_EQ(list.count, 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(list.steps[i].alpha, i < 15 ? 255 * i / 15 : 255);
        EXPECT_EQ(list.steps[i].width, 720);
        EXPECT_EQ(list.steps[i].height, 1280);
    }
    EXPECT_EQ(list.steps[1].alpha, 17);
    EXPECT_EQ(list.steps[14].alpha, 238);
    fade_build_menu_steps(false, 250, &list);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.steps[0].alpha, 0);
    fade_build_menu_steps(true, 31, &list); // n = 1: at once
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.steps[0].alpha, 255);
    // A very long fade is held to the size of the step list, and its last step must still reach
    // 255 or the menu would stay partly transparent.
    fade_build_menu_steps(true, 1000000, &list);
    EXPECT_EQ(list.count, kMaxFadeSteps);
    EXPECT_EQ(list.steps[kMaxFadeSteps - 1].alpha, 255);
}

// The toast layer grows as it fades in, from 256 x 256 to 720 x 1280. With 160 ms there are ten
// intervals, so step 5 is half way: width 256 + 232 = 488, height 256 + 512 = 768, alpha 127. A
// duration of 0 gives the final state at once, and hiding takes one step at any duration.
TEST(FadeSteps, ToastLayerGrowsItsWindow)
{
    LayerStepList list;
    fade_build_msg_steps(true, 0, &list);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.steps[0].alpha, 255);
    EXPECT_EQ(list.steps[0].width, 720);
    fade_build_msg_steps(true, 160, &list);
    ASSERT_EQ(list.count, 11);
    EXPECT_EQ(list.steps[0].width, 256);
    EXPECT_EQ(list.steps[0].height, 256);
    EXPECT_EQ(list.steps[5].width, 256 + 464 * 5 / 10);
    EXPECT_EQ(list.steps[5].height, 256 + 1024 * 5 / 10);
    EXPECT_EQ(list.steps[5].alpha, 127);
    EXPECT_EQ(list.steps[10].width, 720);
    EXPECT_EQ(list.steps[10].alpha, 255);
    fade_build_msg_steps(false, 160, &list);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.steps[0].alpha, 0);
    EXPECT_EQ(list.steps[0].height, 1280);
}

// A toast with its members set directly, without the parser. The message repeats the id, so
// slotIds() can show which toast a slot holds, and the default minute keeps it from running out
// during a test.
OsdToast toast(const char *id, int duration = 60000)
{
    OsdToast t{};
    snprintf(t.id, sizeof t.id, "%s", id);
    snprintf(t.message, sizeof t.message, "m %s", id);
    t.width = 300;
    t.height = 80;
    t.remaining = duration;
    t.fontSize = 32;
    return t;
}

// The slots are global and outlive a test, so each slot test calls this first.
void clearSlots()
{
    osd_msg_init("");
}

// Lists the slots in index order as "id:message", with "-" for a free one. A slot is free when its
// remaining time is 0, whatever else it holds.
std::vector<std::string> slotIds()
{
    std::vector<std::string> ids;
    for (const OsdToast &t : g_osd_toasts)
        ids.push_back(t.remaining > 0 ? std::string(t.id) + ":" + t.message : std::string("-"));
    return ids;
}

TEST(ToastSlots, FreeSlotsFromTheTopThenTheOldest)
{
    clearSlots();
    // One toast more than the 16 slots, so the last one has to push another out.
    for (int i = 0; i < 17; ++i) {
        OsdToast t = toast(("t" + std::to_string(i)).c_str());
        osd_msg_add(&t, true);
        usleep(100); // distinct start times
    }
    std::vector<std::string> ids = slotIds();
    // t0 went to slot 0, t1..t15 to slots 15 down to 1, t16 replaced the
    // oldest of all: t0 in slot 0.
    EXPECT_EQ(ids[0], "t16:m t16");
    EXPECT_EQ(ids[15], "t1:m t1");
    EXPECT_EQ(ids[1], "t15:m t15");
    // The seventeenth toast took over a used slot, and no slot was emptied on the way.
    for (const std::string &id : ids)
        EXPECT_NE(id, "-");
}

// An id names one toast on screen, so a second "volume" takes over the slot of the first. An empty
// id is matched the same way, and free slots have empty ids: the first plain toast lands in slot
// 1, just after "volume" in slot 0, and the second finds it there and replaces it.
TEST(ToastSlots, SameIdOrNoIdReplaces)
{
    clearSlots();
    OsdToast volume = toast("volume");
    osd_msg_add(&volume, true);
    OsdToast plain = toast("");
    osd_msg_add(&plain, true); // the first slot with an empty id: a free one
    snprintf(plain.message, sizeof plain.message, "second");
    osd_msg_add(&plain, true);
    snprintf(volume.message, sizeof volume.message, "louder");
    osd_msg_add(&volume, true);
    std::vector<std::string> ids = slotIds();
    EXPECT_EQ(ids[0], "volume:louder");
    EXPECT_EQ(ids[1], ":second");
    // Four calls filled two slots, which leaves 14 of the 16 free.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "-"), 14);
}

TEST(ToastSlots, TimeRunsOutOnTheMonotonicClock)
{
    clearSlots();
    osd_msg_check_timeout();
    // The short toast goes to slot 0 and the long one to slot 15, the order in which free slots
    // are handed out; the checks by index below depend on it.
    OsdToast shortOne = toast("short", 60);
    OsdToast longOne = toast("long", 5000);
    osd_msg_add(&shortOne, true);
    osd_msg_add(&longOne, true);
    osd_msg_check_timeout();
    EXPECT_EQ(g_osd_toast_count, 2);
    EXPECT_TRUE(orvani_osd_is_msg_actived());
    // 120 ms is twice the short toast's life and a small part of the long one's.
    usleep(120000);
    osd_msg_check_timeout();
    EXPECT_EQ(g_osd_toast_count, 1);
    EXPECT_EQ(g_osd_toasts[0].remaining, 0); // its slot is free again
    // The id must go along with the time, since a toast without an id looks for an empty one.
    EXPECT_STREQ(g_osd_toasts[0].id, "");
    // At least 100 ms must have been taken off the long toast. The second bound is wide, so that a
    // slow machine does not fail the test.
    EXPECT_LE(g_osd_toasts[15].remaining, 5000 - 100);
    EXPECT_GT(g_osd_toasts[15].remaining, 5000 - 1000);
}

TEST(FileRoutines, ShortTextWithDefault)
{
    char value[32];
    get_file_str_default("/tmp/osdd-none", value, sizeof value, "dflt");
    EXPECT_STREQ(value, "dflt");
    sandbox::writeFile("/tmp/osdd-value", "3/10\n");
    get_file_str_default("/tmp/osdd-value", value, sizeof value, "");
    // The line end is kept, so callers that compare or show the text have to expect it.
    EXPECT_STREQ(value, "3/10\n");
    sandbox::writeFile("/tmp/osdd-value", std::string(100, 'v'));
    get_file_str_default("/tmp/osdd-value", value, sizeof value, "");
    // One byte of the buffer is kept for the terminator: 32 gives 31 characters.
    EXPECT_EQ(strlen(value), 31u);
    char big[1024];
    sandbox::writeFile("/tmp/osdd-value", std::string(1000, 'w'));
    get_file_str_default("/tmp/osdd-value", big, sizeof big, "");
    // Apart from the buffer there is a limit of 512 bytes on what is read, so a larger buffer gets
    // no more than that.
    EXPECT_EQ(strlen(big), 512u);
}

TEST(FileRoutines, SubFolders)
{
    // The results are not checked because the folders may already exist; the parent comes first so
    // that the others can be made inside it.
    for (const char *dir : {"/tmp/osdd-w", "/tmp/osdd-w/a", "/tmp/osdd-w/b", "/tmp/osdd-w/.hidden"})
        mkdir(dir, 0755);
    sandbox::writeFile("/tmp/osdd-w/file", "");
    symlink("/tmp/osdd-w/a", "/tmp/osdd-w/link");
    char names[8][kDirNameSize];
    // The path ends at the first line break, so a path read from a file can be passed with its
    // line end. Plain files and names beginning with a dot are left out, while a link to a folder
    // counts as a folder.
    int n = listDirDirs("/tmp/osdd-w\ntrailing", names, 8);
    std::vector<std::string> found(names, names + n);
    // A folder is read in no fixed order, so the names are sorted before they are compared.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"a", "b", "link"}));
    // The last argument is the number of names the array can take, and the listing stops there.
    EXPECT_EQ(listDirDirs("/tmp/osdd-w", names, 1), 1);
    EXPECT_EQ(listDirDirs("/tmp/osdd-nowhere", names, 8), 0);
}

TEST(FileRoutines, TimeIsMonotonic)
{
    uint64_t a = getSysUpTime();
    usleep(2000);
    uint64_t b = getSysUpTime();
    // The time is in microseconds: a sleep of 2000 must show as at least 2000, and the wide upper
    // bound would catch a finer unit.
    EXPECT_GE(b - a, 2000u);
    EXPECT_LT(b - a, 2000000u);
}

// A picture's header is checked before the decoder allocates what it
// claims: real pictures up to the bounds load, one pixel beyond them is
// refused with a log line.
TEST(Images, PicturesBeyondWhatTheOverlayShowsAreRefusedBeforeDecoding)
{
    // The refusals are checked by their log lines, which are captured from standard output, so
    // logging has to be set up first.
    initLogger(0);
    // The limits are a side length and a total of pixels. 2048 x 2048 is 4194304 pixels and loads;
    // one column more adds 2048 pixels and is refused.
    const struct {
        const char *what;
        int width, height;
        bool loads;
    } table[] = {
        {"a toast icon", 48, 48, true},
        {"the widest", kOsdMaxImageSide, 1, true},
        {"the highest", 1, kOsdMaxImageSide, true},
        {"the whole pixel budget", 2048, 2048, true},
        {"a column too wide", kOsdMaxImageSide + 1, 1, false},
        {"a row too high", 1, kOsdMaxImageSide + 1, false},
        {"beyond the pixel budget", 2049, 2048, false},
    };
    const char *path = "/tmp/osdd-picture.png";
    for (const auto &c : table) {
        SDL_Surface *made = SDL_CreateRGBSurfaceWithFormat(0, c.width, c.height, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(made, nullptr) << c.what;
        ASSERT_EQ(IMG_SavePNG(made, path), 0) << c.what;
        SDL_FreeSurface(made);
        // Capturing starts after the picture is made, so the log holds just what the load printed.
        testing::internal::CaptureStdout();
        SDL_Surface *loaded = osd_load_image_file(path);
        // Taken before any check, because a failure message printed while capturing is on would
        // end up in the log text instead of on the screen.
        const std::string log = testing::internal::GetCapturedStdout();
        if (c.loads) {
            ASSERT_NE(loaded, nullptr) << c.what << ": " << log;
            EXPECT_EQ(std::make_pair(loaded->w, loaded->h), std::make_pair(c.width, c.height)) << c.what;
            SDL_FreeSurface(loaded);
        } else {
            EXPECT_EQ(loaded, nullptr) << c.what;
            EXPECT_NE(log.find("more than the overlay shows, not loaded"), std::string::npos) << c.what << ": " << log;
        }
    }

    // A file of a few bytes whose header claims 30000 x 30000 (3.6 GB
    // decoded) is refused on its claim.
    const unsigned char huge[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                  0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30, 8, 6, 0, 0, 0, 0, 0, 0, 0, 0};
    // The length is passed because the header holds zero bytes, at which a plain C string would
    // end.
    sandbox::writeFile("/tmp/osdd-huge.png", std::string(reinterpret_cast<const char *>(huge), sizeof huge));
    testing::internal::CaptureStdout();
    EXPECT_EQ(osd_load_image_file("/tmp/osdd-huge.png"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("claims 30000x30000 pixels"), std::string::npos);

    // Bytes that begin as a JPEG of 272 x 272 but hold an SVG text: a decoder
    // left to guess the kind would draw the SVG at the size it names
    // (no zero byte before it, or the guess would not find it).
    const std::string jpegThenSvg = std::string("\xFF\xD8\xFF\xC0\x01\x01\x08\x01\x10\x01\x10") +
                                    R"(<svg xmlns="http://www.w3.org/2000/svg" width="5000" height="1"></svg>)";
    sandbox::writeFile("/tmp/osdd-picture.jpg", jpegThenSvg);
    SDL_Surface *guessed = osd_load_image_file("/tmp/osdd-picture.jpg");
    EXPECT_EQ(guessed, nullptr) << (guessed ? guessed->w : 0) << " pixels wide";
    if (guessed)
        SDL_FreeSurface(guessed);

    // A picture whose size cannot be read before decoding is not decoded.
    sandbox::writeFile("/tmp/osdd-picture.gif", std::string("GIF89a\x30\x75\x30\x75", 10));
    testing::internal::CaptureStdout();
    // The loader takes PNG, JPEG and BMP; a GIF is refused by its kind, before the size it claims
    // matters.
    EXPECT_EQ(osd_load_image_file("/tmp/osdd-picture.gif"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("is no image (PNG, JPEG or BMP), not loaded"), std::string::npos);
}

// The host G2D copy works on the sandbox's frame buffer file; its physical
// addresses start at the frame buffer's reported start.
class HostG2d : public ::testing::Test {
protected:
    void SetUp() override
    {
        fd = open("/dev/fb0", O_RDWR);
        ASSERT_GE(fd, 0);
        struct stat st;
        ASSERT_EQ(fstat(fd, &st), 0);
        size = size_t(st.st_size);
        // The rotation test places its source at 7372800 + 3 * 4194304. A canvas of 1280 x 720
        // pixels takes 3686400 bytes, so with this size it ends inside the mapping.
        ASSERT_GE(size, 7372800u + 4 * 4194304u);
        // The mapping must be shared: the test writes the source and reads the result here, while
        // the copy works on the same file through its own descriptor.
        memory = static_cast<uint32_t *>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        ASSERT_NE(memory, MAP_FAILED);
        g2d = open("/dev/g2d", O_RDWR);
        ASSERT_GE(g2d, 0);
    }
    void TearDown() override
    {
        munmap(memory, size);
        close(fd);
        close(g2d);
    }
    // Turns a byte offset in the mapping into the address a copy request takes.
    uint64_t physical(size_t byteOffset) const { return 0x48000000u + byteOffset; }
    int fd = -1, g2d = -1;
    size_t size = 0;
    uint32_t *memory = nullptr;
};

// The pixel at column x, row y of the landscape source must land at row 1279 - x, column y of a
// target 720 pixels wide.
TEST_F(HostG2d, RotatesEveryPixelExactly)
{
    const uint32_t w = 1280, h = 720;
    const size_t source = 7372800 + 3 * 4194304, target = 7372800 + 1 * 4194304;
    // The offsets count bytes and the mapping is an array of 32-bit pixels, hence the division by
    // 4.
    uint32_t *src = memory + source / 4, *dst = memory + target / 4;
    // Each pixel carries its own position, so one that lands in the wrong place is noticed. The
    // top bit keeps the value from being 0, which the cleared target holds.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            src[y * w + x] = (y << 16) | x | 0x80000000u;
    memset(dst, 0, size_t(w) * h * 4);
    G2dRotateCopy copy{physical(source), physical(target), w, h};
    ASSERT_EQ(g2d_rotate270_copy(g2d, &copy), 0);
    // Counted rather than checked one by one, as a wrong rotation would otherwise print up to
    // 921600 failures.
    size_t wrong = 0;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            wrong += dst[size_t(w - 1 - x) * h + y] != src[y * w + x];
    EXPECT_EQ(wrong, 0u);
    // The canvas's top-right corner is the top-left of the portrait buffer.
    EXPECT_EQ(dst[0], src[w - 1]);
    EXPECT_EQ(dst[size_t(w - 1) * h], src[0]);
}

// Each request breaks one rule: the first runs past the end of the memory, the second starts below
// it, and the third has a target 64 bytes into a source of 16 * 16 * 4 = 1024 bytes. The last one,
// with 4096 bytes between source and target, fails on a bad descriptor and passes on the real one,
// so it is the request that decides in the others.
TEST_F(HostG2d, RefusesMemoryItDoesNotHave)
{
    G2dRotateCopy outside{physical(size - 100), physical(0), 1280, 720};
    EXPECT_EQ(g2d_rotate270_copy(g2d, &outside), -1);
    G2dRotateCopy below{0x1000, physical(0), 16, 16};
    EXPECT_EQ(g2d_rotate270_copy(g2d, &below), -1);
    G2dRotateCopy overlapping{physical(0), physical(64), 16, 16};
    EXPECT_EQ(g2d_rotate270_copy(g2d, &overlapping), -1);
    G2dRotateCopy fine{physical(0), physical(4096), 16, 16};
    EXPECT_EQ(g2d_rotate270_copy(-1, &fine), -1);
    EXPECT_EQ(g2d_rotate270_copy(g2d, &fine), 0);
}

// Closing does not delete the flag at once but a little later, so a reopening in between has to
// stop that pending deletion.
TEST(QuickMenuFlag, DeletedAfterCloseUnlessOpenedAgain)
{
    mkdir("/tmp/orvani_osd", 0755);
    osd_menu_open();
    EXPECT_TRUE(sandbox::fileExists(SHOW_UP_FLAG));
    osd_menu_close();
    EXPECT_TRUE(sandbox::fileExists(SHOW_UP_FLAG));
    // 350 ms is well past the 200 ms delay, so the flag must be gone by now.
    usleep(350000);
    EXPECT_FALSE(sandbox::fileExists(SHOW_UP_FLAG));
    // Closed and opened again within the 200 ms: the new menu keeps its flag.
    osd_menu_open();
    osd_menu_close();
    usleep(50000);
    osd_menu_open();
    // Waits until the deletion set off by the earlier close would have happened; the flag seen
    // after that belongs to the open menu.
    usleep(350000);
    EXPECT_TRUE(sandbox::fileExists(SHOW_UP_FLAG));
}

TEST(JoystickCommands, ButtonReleasesAndPlainHatDirections)
{
    // The hat's position is kept by the caller between calls, because each event carries just one
    // axis.
    int x = 0, y = 0;
    struct Case {
        // The numbers are Linux input events: type 1 is a key, type 3 an axis, and codes 16 and 17
        // are the hat's horizontal and vertical. A button counts when it is released: 305 gives 0
        // on the press and 1 on the release. The hat counts when exactly one axis is off centre,
        // so letting go of down while right is still held turns the diagonal into command 8.
        int type, code, value, command;
    } cases[] = {
        {1, 305, 1, 0}, {1, 305, 0, 1}, {1, 304, 0, 2}, {1, 307, 0, 3}, {1, 306, 0, 4}, {1, 310, 0, 0},
        {3, 17, -1, 5}, {3, 17, 0, 0}, {3, 17, 1, 6}, {3, 16, 1, 0}, // down+right: a diagonal
        {3, 17, 0, 8}, {3, 16, 0, 0}, {3, 16, -1, 7}, {3, 0, 100, 0}, {0, 0, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(osd_joystick_command(c.type, c.code, c.value, &x, &y), c.command)
            << c.type << " " << c.code << " " << c.value;
}

TEST(Premultiply, EveryColourAndAlphaAsTheDisplayReadsThem)
{
    // A 256 x 256 picture: colour x, alpha y, in all three channels at once
    // (red x, green 255 - x, blue x), copied onto a canvas and in place.
    SDL_Surface *picture = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
    // Larger than the picture, so that there are pixels around the copy. Placed at 40, 44 the
    // picture covers columns 40 to 295 and rows 44 to 299, the last row of the canvas.
    SDL_Surface *canvas = SDL_CreateRGBSurfaceWithFormat(0, 300, 300, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(picture && canvas);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            static_cast<uint32_t *>(picture->pixels)[y * picture->pitch / 4 + x] =
                uint32_t(y) << 24 | uint32_t(x) << 16 | uint32_t(255 - x) << 8 | uint32_t(x);
    // A known colour everywhere shows both a stray write outside the picture's place and a pixel
    // inside it that was missed.
    SDL_FillRect(canvas, nullptr, 0x12345678);
    osd_copy_premultiplied(picture, canvas, 40, 44);
    // Rounds to the nearest value instead of cutting: colour 1 at alpha 128 gives 255 / 255 = 1,
    // at alpha 127 it gives 254 / 255 = 0.
    auto expect = [](uint32_t c, uint32_t a) { return (c * a + 127) / 255; };
    int wrong = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Fully transparent pixels must become 0 and not leave the canvas colour showing,
            // since this is a copy and not a blend.
            uint32_t want = y == 0 ? 0u
                                   : uint32_t(y) << 24 | expect(x, y) << 16 | expect(255 - x, y) << 8 | expect(x, y);
            // The pitch is the length of a row in bytes and is divided by 4 to count pixels.
            if (static_cast<uint32_t *>(canvas->pixels)[(y + 44) * canvas->pitch / 4 + x + 40] != want)
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    // Only its own place is written.
    EXPECT_EQ(static_cast<uint32_t *>(canvas->pixels)[43 * canvas->pitch / 4 + 40], 0x12345678u);
    // Column 296 is 40 + 256, the first one to the right of the picture.
    EXPECT_EQ(static_cast<uint32_t *>(canvas->pixels)[44 * canvas->pitch / 4 + 296], 0x12345678u);
    // In place, as the quick menu's background is.
    osd_premultiply_area(picture, SDL_Rect{0, 0, 256, 256});
    // Both ways must give the same pixels. The rows are compared one at a time because the two
    // surfaces differ in width, and the in-place run has to come after the copy, as it overwrites
    // the picture the copy reads.
    int differ = 0;
    for (int y = 0; y < 256; ++y)
        differ += memcmp(static_cast<uint8_t *>(picture->pixels) + y * picture->pitch,
                         static_cast<uint8_t *>(canvas->pixels) + (y + 44) * canvas->pitch + 40 * 4, 256 * 4) != 0;
    EXPECT_EQ(differ, 0);
    SDL_FreeSurface(picture);
    SDL_FreeSurface(canvas);
}

} // namespace
