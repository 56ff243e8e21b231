#pragma once
// What every fuzz target shares: a failed property ends the run the way a
// sanitizer finding does, so libFuzzer keeps the input as a crash.
#include <cstdio>
#include <cstdlib>
#include <string>

inline void fuzzExpect(bool ok, const char *what)
{
    if (ok)
        return;
    fprintf(stderr, "fuzz property failed: %s\n", what);
    abort();
}

// The input as a NUL-terminated text, as a whole-file reader would hand it on.
inline std::string fuzzText(const unsigned char *data, size_t size)
{
    return std::string(reinterpret_cast<const char *>(data), size);
}
