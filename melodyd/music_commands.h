#pragma once
// The commands of the music request protocol.

struct cJSON;

// Runs the command a request names; commands that answer send their reply
// as a frame on fd.
void handle_request(cJSON *request, int fd);
