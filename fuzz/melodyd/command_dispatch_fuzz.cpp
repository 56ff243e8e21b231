// melodyd's request handling as one client connection sees it: the input is
// what the client sends (frames of JSON requests), served by the server's own
// connection code, which parses each request and runs its command. Every
// answer must be one whole frame holding a JSON object in valid UTF-8, as a
// strict client expects.
// A play request chooses its song as the server's does, but starts no play
// thread: the outside player, tag reader and cover extractor it would run
// read no request bytes. The commands change the song lists on the card, so
// this target runs only in the sandbox.
#include "fuzz_check.h"
#include "socket_bytes.h"

#include "music_connection.h"
#include "music_frame.h"
#include "playback.h"
#include "song_list.h"

#include <cjson/cJSON.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Strict UTF-8: no stray continuation bytes, no over-long forms, no
// surrogates, nothing above U+10FFFF.
bool validUtf8(const std::string &text)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text.data());
    const unsigned char *end = p + text.size();
    while (p < end) {
        unsigned c = *p++;
        int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (more < 0 || end - p < more)
            return false;
        unsigned code = more == 0 ? c : c & (0x3f >> more);
        for (int i = 0; i < more; ++i, ++p) {
            if ((*p & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (*p & 0x3f);
        }
        static const unsigned kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (code < kLeast[more] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
    }
    return true;
}

void makeFile(const char *path)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (write(fd, "ID3", 3) != 3)
            fprintf(stderr, "cannot fill %s\n", path);
        close(fd);
    }
}

void expectRepliesWellFormed(int peer)
{
    fcntl(peer, F_SETFL, fcntl(peer, F_GETFL) | O_NONBLOCK);
    std::string bytes;
    char chunk[8192];
    for (;;) {
        ssize_t n = read(peer, chunk, sizeof chunk);
        if (n <= 0)
            break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    size_t at = 0;
    while (at < bytes.size()) {
        fuzzExpect(bytes.size() - at >= MUSIC_FRAME_HEADER, "an answer holds a whole header");
        const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes.data() + at);
        uint32_t magic = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
        uint32_t length = p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<uint32_t>(p[7]) << 24);
        fuzzExpect(magic == MUSIC_FRAME_MAGIC, "an answer starts with the magic");
        fuzzExpect(length >= 1 && length <= MUSIC_FRAME_MAX, "an answer fits one frame");
        fuzzExpect(bytes.size() - at - MUSIC_FRAME_HEADER >= length, "an answer is sent whole");
        std::string text = bytes.substr(at + MUSIC_FRAME_HEADER, length);
        cJSON *reply = cJSON_ParseWithOpts(text.c_str(), nullptr, 1);
        fuzzExpect(cJSON_IsObject(reply) && text.size() == strlen(text.c_str()), "an answer is one JSON object");
        fuzzExpect(validUtf8(text), "an answer is valid UTF-8, as a strict JSON client needs");
        cJSON_Delete(reply);
        at += MUSIC_FRAME_HEADER + length;
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!getenv("ORVANI_SANDBOX")) {
        fprintf(stderr, "this target changes /mnt/SDCARD and starts programs: run it in tools/sandbox/run\n");
        exit(1);
    }
    // A small card for set_play_dir and the play commands to find.
    mkdir("/mnt/SDCARD/Music", 0755);
    mkdir("/mnt/SDCARD/Music/sub", 0755);
    mkdir("/tmp/orvani_music", 0755);
    makeFile("/mnt/SDCARD/Music/a.mp3");
    makeFile("/mnt/SDCARD/Music/b.flac");
    makeFile("/mnt/SDCARD/Music/sub/c.wav");
    playback_set_play_thread(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int peer;
    int fd = socketWithBytes(data, size, &peer);
    if (fd < 0)
        return 0;
    int buffer = 1 << 20;
    setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    music_connection_serve(fd);
    close(fd);
    expectRepliesWellFormed(peer);
    close(peer);
    // Each input starts from empty lists and no song playing.
    playback_stop();
    for (int type : {LIST_DIR, LIST_RECENT, LIST_FAVORITE, LIST_PLAYLIST})
        song_list_clear(type);
    return 0;
}
