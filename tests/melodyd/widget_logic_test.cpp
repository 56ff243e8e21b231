// The music widget's rules apart from its threads and its drawing: the
// configuration and the canvas bound, the key words and the focus, the
// layout arithmetic, the covers it decodes, and what it shows of the song's
// tags.
#include "widget_config.h"
#include "widget_draw.h"
#include "widget_keys.h"
#include "widget_layout.h"
#include "widget_song.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// Returns the configuration even when the text is refused, so that a test can look at the defaults
// left in it.
WidgetConfig parsed(const std::string &text, bool *taken = nullptr)
{
    WidgetConfig config;
    bool ok = widget_config_parse(text.data(), text.size(), &config);
    if (taken)
        *taken = ok;
    return config;
}

const char *const kFullConfig = R"({"type":"app","cmd":"/tmp/orvani_music/widget_cmd",
    "canvasv":"/tmp/orvani_music/canvas","canvaswidth":300,"canvasheight":100,"canvasbpp":32,"canvasfps":25})";

TEST(WidgetConfig, AllSixMembersOrTheDefaults)
{
    bool taken = false;
    WidgetConfig full = parsed(kFullConfig, &taken);
    EXPECT_TRUE(taken);
    EXPECT_EQ(full.cmdPath, "/tmp/orvani_music/widget_cmd");
    EXPECT_EQ(full.canvasPath, "/tmp/orvani_music/canvas");
    EXPECT_EQ(full.width, 300);
    EXPECT_EQ(full.height, 100);
    EXPECT_EQ(full.fps, 25);
    // 1000 ms / 25 frames = 40 ms.
    EXPECT_EQ(widget_frame_period_ms(full), 40);
    // Member names are matched without regard to case.
    EXPECT_EQ(parsed(R"({"CMD":"/a","CanvasV":"/b","canvasWidth":1,"canvasheight":4,"canvasbpp":32,"canvasfps":1})")
                  .cmdPath,
              "/a");

    // Each text spoils one thing: canvasfps missing, a width given as a string, a cmd given as a
    // number, then texts that are no JSON object at all.
    const std::string defaultsCases[] = {
        R"({"cmd":"/tmp/c","canvasv":"/tmp/v","canvaswidth":300,"canvasheight":100,"canvasbpp":32})",
        R"({"cmd":"/tmp/c","canvasv":"/tmp/v","canvaswidth":"300","canvasheight":100,"canvasbpp":32,"canvasfps":12})",
        R"({"cmd":5,"canvasv":"/tmp/v","canvaswidth":300,"canvasheight":100,"canvasbpp":32,"canvasfps":12})",
        R"([1,2])",
        "not json",
        "",
    };
    for (const std::string &text : defaultsCases) {
        WidgetConfig config = parsed(text, &taken);
        EXPECT_FALSE(taken) << text;
        // The refused texts hold usable members too, such as /tmp/c, but none may get through: the
        // configuration is taken whole or not at all.
        EXPECT_EQ(config.cmdPath, "") << text;
        EXPECT_EQ(config.canvasPath, "/tmp/orvani_music/vfb_osd") << text;
        // The default canvas: 540 x 260 pixels at 4 bytes each make 561600 bytes.
        EXPECT_EQ(widget_canvas_bytes(config), 561600u) << text;
        // The default 12 frames a second give 1000 / 12 = 83 ms, rounded down.
        EXPECT_EQ(widget_frame_period_ms(config), 83) << text;
    }
}

TEST(WidgetConfig, CanvasBoundAndDepth)
{
    struct Case {
        int64_t width, height, bpp;
        // The expected size, where 0 means the canvas is refused. The bound is 1 MiB: 512 x 512 x
        // 4 = 1048576 still passes, and 4 bytes more do not.
        size_t bytes;
    } cases[] = {
        {512, 512, 32, 1048576},      // the overlay's bound exactly
        {5, 52429, 32, 0},            // 1,048,580 bytes
        {1, 1, 32, 4},
        {540, 260, 16, 0},            // 16-bit pixels are not drawn
        {540, 260, 24, 0},
        {0, 260, 32, 0},
        {-540, -260, 32, 0},          // two negatives must not multiply into a size
        {INT32_MAX, INT32_MAX, 32, 0}, // no wrap-around into a small size
        {65536, 65536, 32, 0},         // 2^34 bytes: wraps to 0 in 32 bits
    };
    for (const Case &c : cases) {
        WidgetConfig config;
        config.width = c.width;
        config.height = c.height;
        config.bpp = c.bpp;
        EXPECT_EQ(widget_canvas_bytes(config), c.bytes) << c.width << "x" << c.height << "x" << c.bpp;
    }
    // Numbers beyond any canvas are clamped when read, never overflowing.
    WidgetConfig huge = parsed(R"({"cmd":"","canvasv":"/v","canvaswidth":1e300,"canvasheight":1e300,
        "canvasbpp":32,"canvasfps":12})");
    // A double of 1e300 fits no integer type, and converting it is undefined in C++, so the clamp
    // has to come before the conversion. The clamped sides must still be too large for a canvas.
    EXPECT_EQ(widget_canvas_bytes(huge), 0u);
}

TEST(WidgetConfig, FramesAlwaysPause)
{
    // The pause is 1000 / fps rounded down, so 60 gives 16. Zero and negative rates fall back to
    // the 83 ms of 12 frames, which also avoids dividing by zero, and 1000 is held to the 16 ms of
    // 60 frames, so the pause does not shrink towards nothing.
    const std::pair<int64_t, int> cases[] = {{12, 83}, {1, 1000}, {60, 16}, {0, 83}, {-5, 83}, {1000, 16}};
    for (const auto &c : cases) {
        WidgetConfig config;
        config.fps = c.first;
        EXPECT_EQ(widget_frame_period_ms(config), c.second) << c.first;
    }
}

// A word counts only when the bytes are exactly the word and one newline. Two words that arrived
// in one read count as none, as do a missing newline, another case or a leading space.
TEST(WidgetKeys, OnlyOneWholeWordIsAWord)
{
    const std::pair<std::string, WidgetWord> cases[] = {
        {"enable\n", WORD_ENABLE}, {"disable\n", WORD_DISABLE}, {"left\n", WORD_LEFT},
        {"right\n", WORD_RIGHT},   {"up\n", WORD_UP},           {"down\n", WORD_DOWN},
        {"key_a\n", WORD_KEY_A},   {"left\nleft\n", WORD_NONE}, {"left", WORD_NONE},
        {"Left\n", WORD_NONE},     {" left\n", WORD_NONE},      {std::string("left\n\0", 6), WORD_NONE},
        {"", WORD_NONE},           {"key_b\n", WORD_NONE},
    };
    // The size is passed along with the data, so the case with a NUL after the newline is seen as
    // 6 bytes and refused; a C string would end before it.
    for (const auto &c : cases)
        EXPECT_EQ(widget_key_word(c.first.data(), c.first.size()), c.second) << c.first;
}

// Applies the words from a focus; the focus after each word.
std::vector<int> walk(int focus, const std::vector<WidgetWord> &words, std::vector<WidgetAction> *actions = nullptr)
{
    std::vector<int> seen;
    for (WidgetWord word : words) {
        const char *note;
        // The focus is changed in place, so each word starts from where the one before left it.
        WidgetAction action = widget_key_apply(word, &focus, &note);
        if (actions)
            actions->push_back(action);
        seen.push_back(focus);
    }
    return seen;
}

// The numbers are the focus values: -1 inactive, 1 progress bar, 2 play mode, 3 previous, 4
// play/pause, 5 next. Left and right go round the three buttons: from 4, left gives 3, then 5,
// then 4 again.
TEST(WidgetKeys, FocusMoves)
{
    EXPECT_EQ(walk(FOCUS_PLAY_PAUSE, {WORD_LEFT, WORD_LEFT, WORD_LEFT}), (std::vector<int>{3, 5, 4}));
    EXPECT_EQ(walk(FOCUS_PLAY_PAUSE, {WORD_RIGHT, WORD_RIGHT, WORD_RIGHT}), (std::vector<int>{5, 3, 4}));
    // Down leaves the buttons for the progress bar and from then on switches between 1 and 2.
    EXPECT_EQ(walk(FOCUS_NEXT, {WORD_DOWN, WORD_DOWN, WORD_DOWN}), (std::vector<int>{1, 2, 1}));
    // While inactive, none of these words moves the focus; it takes enable to wake the widget.
    EXPECT_EQ(walk(FOCUS_INACTIVE, {WORD_DOWN, WORD_LEFT, WORD_RIGHT, WORD_UP, WORD_KEY_A}),
              (std::vector<int>{-1, -1, -1, -1, -1}));
    EXPECT_EQ(walk(FOCUS_PLAY_MODE, {WORD_LEFT, WORD_RIGHT, WORD_UP}), (std::vector<int>{2, 2, 2}));
    // Up does nothing on a button. Enable puts the focus on play/pause, even from 3, and does not
    // bring back an earlier place.
    EXPECT_EQ(walk(FOCUS_PREVIOUS, {WORD_UP, WORD_ENABLE, WORD_DISABLE, WORD_ENABLE}),
              (std::vector<int>{3, 4, -1, 4}));

    // The note describes the move just made, so it is checked after each word and not once at the
    // end.
    const char *note = nullptr;
    int focus = FOCUS_PLAY_PAUSE;
    widget_key_apply(WORD_LEFT, &focus, &note);
    EXPECT_STREQ(note, "play -> prev\n");
    widget_key_apply(WORD_DOWN, &focus, &note);
    EXPECT_STREQ(note, "btns -> progress\n");
}

// Left and right mean different things by focus: on the progress bar they ask for a seek, on a
// button they only move the focus and ask for nothing. Key A acts on the buttons and the play mode
// but not on the progress bar.
TEST(WidgetKeys, WhatEachItemAsks)
{
    struct Case {
        int focus;
        WidgetWord word;
        WidgetAction action;
    } cases[] = {
        {FOCUS_PROGRESS, WORD_LEFT, ACTION_SEEK_BACK},   {FOCUS_PROGRESS, WORD_RIGHT, ACTION_SEEK_FORWARD},
        {FOCUS_PLAY_PAUSE, WORD_KEY_A, ACTION_PLAY_PAUSE}, {FOCUS_PLAY_MODE, WORD_KEY_A, ACTION_NEXT_PLAY_MODE},
        {FOCUS_PREVIOUS, WORD_KEY_A, ACTION_PREVIOUS},   {FOCUS_NEXT, WORD_KEY_A, ACTION_NEXT},
        {FOCUS_PROGRESS, WORD_KEY_A, ACTION_NONE},       {FOCUS_INACTIVE, WORD_KEY_A, ACTION_NONE},
        {FOCUS_PLAY_PAUSE, WORD_LEFT, ACTION_NONE},
    };
    for (const Case &c : cases) {
        std::vector<WidgetAction> actions;
        std::vector<int> after = walk(c.focus, {c.word}, &actions);
        EXPECT_EQ(actions[0], c.action) << "focus " << c.focus << " word " << c.word;
        // Only the row with left on play/pause is exempt, since there the focus is meant to move.
        if (c.word == WORD_KEY_A || c.focus == FOCUS_PROGRESS) {
            EXPECT_EQ(after[0], c.focus) << "a press or a seek leaves the focus where it is";
        }
    }
}

// For 30 of 120, 25 percent of 460 is 115 pixels, which holds 11 whole pieces of 10. They start
// after the left end at 30 + 10 = 40 and stop at 150; the right end starts 10 before that, at 140.
// When full, 46 pieces would overrun, so 45 are used: 40 + 450 = 490, the bar's end at 30 + 460.
TEST(WidgetLayout, ProgressPieces)
{
    struct Case {
        const char *name;
        int position, duration, background, left, middle;
        bool filled;
        int percent, count, middleX, rightX;
    } cases[] = {
        {"30 of 120", 30, 120, 460, 10, 10, true, 25, 11, 40, 140},
        {"at the start", 0, 120, 460, 10, 10, false, 0, 0, 40, 30},
        {"no duration", 30, 0, 460, 10, 10, false, 0, 0, 40, 30},
        {"past the end fills the bar only", 300, 120, 460, 10, 10, true, 100, 45, 40, 480},
        {"before the start", -30, 120, 460, 10, 10, false, 0, 0, 40, 30},
        {"huge position", INT32_MAX, 2, 460, 10, 10, true, 100, 45, 40, 480},
        {"no left end", 30, 120, 460, 0, 10, true, 25, 11, 30, 130},
        {"no middle piece", 30, 120, 460, 10, 0, true, 25, 0, 40, 30},
        {"under one percent", 1, 120, 460, 10, 10, false, 0, 0, 40, 30},
    };
    // The unfilled rows cover a zero duration, a negative position and 1 of 120, which rounds down
    // to 0 percent. The row with INT32_MAX needs more than 32 bits once the position is multiplied
    // by 100.
    for (const Case &c : cases) {
        ProgressPieces p = widget_progress_pieces(c.position, c.duration, c.background, c.left, c.middle);
        EXPECT_EQ(p.filled, c.filled) << c.name;
        EXPECT_EQ(p.percent, c.percent) << c.name;
        EXPECT_EQ(p.middleCount, c.count) << c.name;
        // With nothing filled there are no pieces to place, so their x positions are left
        // unchecked.
        if (c.filled) {
            EXPECT_EQ(p.middleX, c.middleX) << c.name;
            EXPECT_EQ(p.rightX, c.rightX) << c.name;
            EXPECT_LE(p.middleX + p.middleCount * c.middle, kProgressX + c.background) << c.name;
        }
    }
    // Minutes are not folded into hours, so 6000 seconds read 100:00, and a negative time is shown
    // as zero.
    const std::pair<int, const char *> times[] = {{30, "00:30"}, {120, "02:00"}, {0, "00:00"},
                                                  {3599, "59:59"}, {6000, "100:00"}, {-5, "00:00"}};
    for (const auto &t : times)
        EXPECT_EQ(widget_time_text(t.first), t.second);
}

// The longer side becomes 90, smaller covers being enlarged, and the other follows in proportion,
// rounded down but at least 1: 640 x 480 gives 90 x 67, and 1 x 200 keeps a width of 1. The result
// is centred in a square starting at 30, so a height of 67 gives y = 30 + 23 / 2 = 41.
TEST(WidgetLayout, CoverFitsTheSquare)
{
    struct Case {
        int w, h, scaledW, scaledH, x, y;
    } cases[] = {
        {180, 90, 90, 45, 30, 52}, {60, 60, 90, 90, 30, 30}, {90, 90, 90, 90, 30, 30},
        {1, 200, 1, 90, 74, 30},   {200, 1, 90, 1, 30, 74},  {1, 1, 90, 90, 30, 30},
        {640, 480, 90, 67, 30, 41},
    };
    for (const Case &c : cases) {
        CoverSize size = widget_cover_size(c.w, c.h);
        EXPECT_EQ(size.width, c.scaledW) << c.w << "x" << c.h;
        EXPECT_EQ(size.height, c.scaledH) << c.w << "x" << c.h;
        EXPECT_EQ(widget_cover_x(size.width), c.x) << c.w << "x" << c.h;
        EXPECT_EQ(widget_cover_y(size.height), c.y) << c.w << "x" << c.h;
    }
}

// The CRC-32 that PNG chunks carry, worked out bit by bit. Subtracting the low bit from zero gives
// a mask of all ones or all zeros, so the polynomial is applied only when that bit was set.
uint32_t crc32Of(const std::string &bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its integers, and zlib its checksum, with the highest byte first.
std::string bigEndian(uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The length counts the data alone, while the checksum covers the type and the data; a decoder
// rejects a chunk that mixes these up.
std::string chunk(const std::string &type, const std::string &data)
{
    return bigEndian(static_cast<uint32_t>(data.size())) + type + data + bigEndian(crc32Of(type + data));
}

// A whole, valid RGBA PNG of width x 1 (its one row stored without
// compression), or only its header's claim when claimOnly is set.
std::string pngOf(uint32_t width, uint32_t height, bool claimOnly = false)
{
    std::string png = "\x89PNG\r\n\x1a\n";
    // Bit depth 8, colour type 6 (RGBA), then zeros for compression, filter and interlace. The
    // length 5 is given because the literal contains NUL bytes, at which a plain conversion would
    // stop.
    png += chunk("IHDR", bigEndian(width) + bigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5));
    if (claimOnly)
        return png;
    // A PNG row begins with its filter byte, 0 for none, followed by 4 bytes a pixel.
    const std::string row = std::string(1, '\0') + std::string(width * 4, '\x7f');
    // Adler-32 of the uncompressed row, which zlib expects at the end of its stream: a is the
    // running sum starting at 1, b the sum of the a values.
    uint32_t a = 1, b = 0;
    for (unsigned char byte : row) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block has a 16-bit length, so the row must stay within 65535 bytes. The widest one
    // built here, 4097 pixels, takes 1 + 4097 x 4 = 16389.
    const uint16_t n = static_cast<uint16_t>(row.size());
    // Two bytes of zlib header and one marking a final stored block, then the length and its
    // complement, both low byte first, the row itself and the checksum.
    std::string zlib = std::string("\x78\x01\x01", 3) + static_cast<char>(n & 0xFF) + static_cast<char>(n >> 8) +
                       static_cast<char>(~n & 0xFF) + static_cast<char>((~n >> 8) & 0xFF) + row +
                       bigEndian((b << 16) | a);
    // The data holds one row whatever the height says, so only a height of 1 makes a complete
    // picture.
    return png + chunk("IDAT", zlib) + chunk("IEND", "");
}

// A cover is decoded only within its bounds: a file of a few bytes can claim
// a picture that would take gigabytes to decode. Real pictures at and one
// beyond the bound, and a bare header's claim.
TEST(WidgetCover, OnlyPicturesWithinTheBoundsAreDecoded)
{
    const struct {
        const char *what;
        std::string bytes;
        int decodedWidth; // 0: refused
        const char *logged;
    } table[] = {
        {"a small cover", pngOf(8, 1), 8, ""},
        {"the widest", pngOf(kCoverMaxSide, 1), kCoverMaxSide, ""},
        {"a side one beyond the bound", pngOf(kCoverMaxSide + 1, 1), 0, "claims 4097x1 pixels"},
        {"a header claiming 30000 x 30000", pngOf(30000, 30000, true), 0, "claims 30000x30000 pixels"},
        {"a text", "no picture at all", 0, "is no image (PNG, JPEG or BMP)"},
    };
    for (const auto &c : table) {
        const char *path = "/tmp/widget-cover.png";
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // written out and closed before the decoder opens it.
        std::ofstream(path, std::ios::binary) << c.bytes;
        // The reason for a refusal goes to standard output, so it is captured around the call and
        // also added to the failure messages.
        testing::internal::CaptureStdout();
        SDL_Surface *cover = widget_decode_cover(path);
        const std::string log = testing::internal::GetCapturedStdout();
        // A refused cover is a null surface and counts as width 0.
        EXPECT_EQ(cover ? cover->w : 0, c.decodedWidth) << c.what << ": " << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ": " << log;
        // The caller owns the decoded surface and has to free it.
        if (cover)
            SDL_FreeSurface(cover);
    }
}

// The path has an apostrophe and a colon inside, so neither can be taken as its end at first
// sight. The title has a tab before its text, and a second title belongs to a stream and comes
// after the song's own.
const char kDump[] = "ffprobe version 5.1\n"
                     "Input #0, mp3, from '/mnt/SDCARD/Music/it's: a song.mp3':\n"
                     "  Metadata:\n"
                     "    title           : \t Real title\n"
                     "    artist          : Real artist\n"
                     "  Duration: 00:00:06.03, start: 0.025056, bitrate: 65 kb/s\n"
                     "  Stream #0:0: Audio: mp3, 44100 Hz, mono, fltp, 64 kb/s\n"
                     "    Metadata:\n"
                     "      title           : Cover title\n";

TEST(WidgetSong, TagDumpAndMatch)
{
    // The size leaves out the literal's closing NUL, which is no part of the dump.
    TagDump dump = widget_parse_tag_dump(kDump, sizeof kDump - 1);
    EXPECT_EQ(dump.inputPath, "/mnt/SDCARD/Music/it's: a song.mp3");
    EXPECT_EQ(dump.title, "Real title") << "the stream's own tags are not the song's";
    EXPECT_EQ(dump.artist, "Real artist");
    // Without a closing quote the path runs to the end of its line.
    const char noClose[] = "Input #0, wav, from '/mnt/a.wav\n    title           : T\n";
    EXPECT_EQ(widget_parse_tag_dump(noClose, sizeof noClose - 1).inputPath, "/mnt/a.wav");
    EXPECT_EQ(widget_parse_tag_dump("", 0).title, "");

    // Songs are compared by their full path, so the same file name without its folder does not
    // match.
    EXPECT_TRUE(widget_song_matches("/mnt/SDCARD/Music/it's: a song.mp3", dump.inputPath));
    EXPECT_FALSE(widget_song_matches("/mnt/SDCARD/Music/other.mp3", dump.inputPath));
    EXPECT_FALSE(widget_song_matches("it's: a song.mp3", dump.inputPath)) << "a name without a folder";
}

TEST(WidgetSong, StatusMembers)
{
    // Here a member of the wrong type only falls back to 0 or an empty text and the rest is still
    // taken, unlike the widget configuration, which is refused as a whole.
    const char text[] = R"({"FileName":"/m/a.mp3","status":"playing","duration":120,"position":"30","title":7})";
    WidgetStatus status;
    ASSERT_TRUE(widget_parse_status(text, sizeof text - 1, &status));
    EXPECT_EQ(status.filename, "/m/a.mp3");
    EXPECT_EQ(status.status, "playing");
    EXPECT_EQ(status.duration, 120);
    EXPECT_EQ(status.position, 0) << "a position that is not a number";
    EXPECT_EQ(status.title, "") << "a title that is not a string";
    // Only a text that is no object, or is cut off, makes the call fail.
    EXPECT_FALSE(widget_parse_status("[]", 2, &status));
    EXPECT_FALSE(widget_parse_status("{\"status\":", 10, &status));
}

TEST(WidgetSong, TagRepair)
{
    struct Case {
        const char *name;
        // Some literals are split, as before the last e of the French title, because a hex escape
        // takes in all hex digits that follow it.
        std::string value;
        // Whether the dump belongs to the song being shown. Only then may its value replace a tag
        // that is question marks, empty or invalid; otherwise the tag stays as it was.
        bool matches;
        std::string dumpValue;
        std::string shown;
    } cases[] = {
        {"question marks, same song", "????", true, "Real title", "Real title"},
        {"question marks, other song", "????", false, "Real title", "????"},
        {"empty, same song", "", true, "Real title", "Real title"},
        {"not utf-8, same song", "\xFF\xFE", true, "Real title", "Real title"},
        {"a good title stays", "Title", true, "Real title", "Title"},
        {"a Portuguese word", "A\xC3\xA7\xC3\xA3o", false, "", "A\xC3\xA7\xC3\xA3o"},
        {"a French title", "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e", false, "", "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e"},
        {"capitals with accents", "\xC3\x80\xC3\x89\xC3\x8E", false, "", "\xC3\x80\xC3\x89\xC3\x8E"},
        // GBK of 我爱你 read as Latin-1 and encoded again.
        {"double-encoded GBK", "\xC3\x8E\xC3\x92\xC2\xB0\xC2\xAE\xC3\x84\xC3\xA3", false, "",
         "\xE6\x88\x91\xE7\x88\xB1\xE4\xBD\xA0"},
        // GBK of 周杰伦.
        {"double-encoded GBK artist", "\xC3\x96\xC3\x9C\xC2\xBD\xC3\x9C\xC3\x82\xC3\x97", false, "",
         "\xE5\x91\xA8\xE6\x9D\xB0\xE4\xBC\xA6"},
        // 丂 is 81 40 in GBK: a C1 control byte once read as Latin-1.
        {"C1 control byte", "\xC2\x81@", false, "", "\xE4\xB8\x82"},
        {"the dump's title repaired too", "???", true, "\xC3\x8E\xC3\x92\xC2\xB0\xC2\xAE", "\xE6\x88\x91\xE7\x88\xB1"},
        // FF B0 is no GBK character: the GBK step fails.
        {"GBK step fails", "\xC3\xBF\xC2\xB0", false, "", "\xC3\xBF\xC2\xB0"},
    };
    // The accented words guard against repairing too much: in Latin-1 the Portuguese one has the
    // bytes E7 E3 side by side, which lie in GBK's two-byte range, yet it must stay. The
    // replacement comes before the repair, so a double-encoded title taken from the dump is put
    // right as well.
    for (const Case &c : cases)
        EXPECT_EQ(widget_repair_tag(c.value, c.matches, c.dumpValue), c.shown) << c.name;
}
} // namespace
