/*
 * Builds small JSON requests and sends each over a connection of its own, without reading any
 * reply. requestFor creates the object, the public functions add their number, and sendRequest
 * takes the object over and frees it.
 */
#include "music_client.h"

#include "music_frame.h"
#include "music_socket.h"

#include <cjson/cJSON.h>
#include <cstring>
#include <unistd.h>

namespace {
int sendRequest(cJSON *request)
{
    int rc = -1;
    int fd = music_socket_connect();
    char *text = cJSON_Print(request);
    if (fd >= 0 && text)
        rc = writeBuffer(fd, text, static_cast<int>(strlen(text)));
    // Reached on failure too: the request belongs to this function whether or not it was sent.
    cJSON_free(text);
    cJSON_Delete(request);
    if (fd >= 0)
        close(fd);
    return rc;
}

cJSON *requestFor(const char *name)
{
    cJSON *request = cJSON_CreateObject();
    cJSON_AddStringToObject(request, "cmd", name);
    return request;
}
} // namespace

int setPlayMode(int mode)
{
    cJSON *request = requestFor("set_play_mode");
    cJSON_AddNumberToObject(request, "mode", mode);
    return sendRequest(request);
}

int seek(int ms)
{
    cJSON *request = requestFor("seek");
    cJSON_AddNumberToObject(request, "ms", ms);
    return sendRequest(request);
}

int noarg_cmd(const char *name)
{
    return sendRequest(requestFor(name));
}
