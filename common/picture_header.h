#pragma once
// The size a picture file claims, read from its header before anything is
// decoded: a small file from outside (a host's download, a toast's icon) can
// claim a picture that would take all memory to decode.
#include <cstddef>

enum class PictureKind { Png, Jpeg, Bmp };

// The width and height a PNG, JPEG or BMP file's header claims, and which of
// them it is (a decoder must then be told the kind: one that guesses may
// take the bytes for another kind, whose size was never checked); false for
// anything else or a header cut short. JPEG's size may stand after its other
// segments, so give as much of the file as there is.
bool pictureHeaderSize(const unsigned char *bytes, size_t length, int *width, int *height,
                       PictureKind *kind = nullptr);
