#pragma once
// The one bilinear scaler of the system's pictures (menu thumbnails and
// previews, the music widget's cover): plain pixels, no graphics library.
#include <cstdint>

// Scales 32-bit pixels (rows packed, no padding) and returns dst. With
// swapRedBlue the lowest and the third byte of each result change places.
// A source one pixel wide or high samples its own edge instead of reading
// past it.
uint32_t *resizeBilinear_cpu(uint32_t *src, uint32_t *dst, int srcWidth, int srcHeight, int dstWidth, int dstHeight,
                             int swapRedBlue);
