// melodyctl: sends one request to the music server and prints its reply.
//
//   melodyctl [-t MS] '{"cmd":"get_play_mode"}'
//   melodyctl [-t MS] COMMAND [NAME=VALUE...]
//
// The second form builds the request: each VALUE that reads as JSON (a
// number, true, a quoted string...) is taken as such, anything else as a
// string. Commands that do not answer print nothing once MS milliseconds
// (default 1000) have passed. Exit status 0 when the request was sent, 1 when
// the server cannot be reached, 2 on a usage error.
#include "music_frame.h"
#include "music_socket.h"

#include <cjson/cJSON.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {
int usage()
{
    fprintf(stderr, "usage: melodyctl [-t MS] JSON | COMMAND [NAME=VALUE...]\n");
    return 2;
}

// The request's text, or empty on a usage error.
std::string buildRequest(int argc, char **argv)
{
    if (argv[0][0] == '{') {
        if (argc != 1)
            return "";
        return argv[0];
    }
    cJSON *request = cJSON_CreateObject();
    cJSON_AddStringToObject(request, "cmd", argv[0]);
    for (int i = 1; i < argc; ++i) {
        const char *equals = strchr(argv[i], '=');
        if (!equals || equals == argv[i]) {
            cJSON_Delete(request);
            return "";
        }
        std::string name(argv[i], static_cast<size_t>(equals - argv[i]));
        cJSON *value = cJSON_Parse(equals + 1);
        if (!value)
            value = cJSON_CreateString(equals + 1);
        cJSON_AddItemToObject(request, name.c_str(), value);
    }
    char *text = cJSON_PrintUnformatted(request);
    std::string result = text ? text : "";
    cJSON_free(text);
    cJSON_Delete(request);
    return result;
}
} // namespace

int main(int argc, char **argv)
{
    int timeoutMs = 1000;
    int first = 1;
    if (argc > 2 && strcmp(argv[1], "-t") == 0) {
        timeoutMs = atoi(argv[2]);
        first = 3;
    }
    if (first >= argc)
        return usage();
    std::string request = buildRequest(argc - first, argv + first);
    if (request.empty())
        return usage();

    int fd = music_socket_connect();
    if (fd < 0) {
        fprintf(stderr, "melodyctl: cannot reach the music server\n");
        return 1;
    }
    if (writeBuffer(fd, request.data(), static_cast<int>(request.size())) < 0) {
        fprintf(stderr, "melodyctl: request not sent\n");
        close(fd);
        return 1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    char reply[MUSIC_FRAME_MAX + 1];
    if (frame_read(fd, reply, timeoutMs) > 0)
        printf("%s\n", reply);
    close(fd);
    return 0;
}
