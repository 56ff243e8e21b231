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

#include <fcntl.h>
#include <unistd.h>

// For targets whose parser reads the program's own fixed path: the input
// becomes that file. Such targets run only in the sandbox (see below).
inline void fuzzWriteFile(const char *path, const unsigned char *data, size_t size)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    fuzzExpect(fd >= 0, "the input file can be written");
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        fuzzExpect(n > 0, "the input file can be written");
        done += static_cast<size_t>(n);
    }
    close(fd);
}

// Ends the run unless inside tools/sandbox/run: the code under test writes
// the card's and the device's files.
inline void fuzzRequireSandbox()
{
    if (!getenv("ORVANI_SANDBOX")) {
        fprintf(stderr, "this target writes the device's files: run it in tools/sandbox/run\n");
        exit(1);
    }
}
