#pragma once
// A connected socket pair whose reading end holds the given bytes and then
// the peer's end, as a client that sent them and went away.
#include <cstddef>

// The reading end (non-blocking, as the server sets it), or -1. *peer gets
// the other end, still open for reading what the server answers.
int socketWithBytes(const unsigned char *data, size_t size, int *peer);
