#pragma once
// SHA-256 of a file, to check a downloaded package against the digest its
// store index names before anything in it is unpacked.
#include <cstddef>
#include <cstdint>
#include <string>

class Sha256 {
public:
    Sha256();
    void update(const uint8_t *data, size_t length);
    // The digest as 64 lower-case hexadecimal digits; the object is spent.
    std::string hexDigest();

private:
    uint32_t mState[8];
    uint8_t mBlock[64];
    size_t mBlockUsed = 0;
    uint64_t mTotal = 0;
    void compress(const uint8_t *block);
};

// The file's digest, or "" when it cannot be read.
std::string sha256OfFile(const std::string &path);
