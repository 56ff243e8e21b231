#pragma once
// The status file the player keeps about the song it plays.
#include <string>

struct cJSON;

// The status file as a JSON object (the caller deletes it), or null when it
// is missing or does not hold an object.
cJSON *player_status_load();

// The status file's "status" and "filename" (empty when absent). 0 when the
// file was read, -1 otherwise.
int loadplaystatus(std::string *status, std::string *filename);
