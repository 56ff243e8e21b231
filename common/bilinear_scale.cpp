/*
 * Maps each destination pixel back to a fractional source position and blends the four source
 * pixels around it, one byte channel at a time.
 */
#include "common/bilinear_scale.h"

#include <cstddef>

uint32_t *resizeBilinear_cpu(uint32_t *src, uint32_t *dst, int srcWidth, int srcHeight, int dstWidth, int dstHeight,
                             int swapRedBlue)
{
    if (!src || !dst || srcWidth < 1 || srcHeight < 1 || dstWidth < 1 || dstHeight < 1)
        return dst;
    // Dividing by the full destination width keeps positions inside the source: from 4 to 8 pixels
    // the ratio is 0.375, so x = 7 lands on 2.625, which blends columns 2 and 3 with dx 0.625.
    float xRatio = static_cast<float>(srcWidth - 1) / dstWidth;
    float yRatio = static_cast<float>(srcHeight - 1) / dstHeight;
    for (int y = 0; y < dstHeight; ++y) {
        float fy = y * yRatio;
        int iy = static_cast<int>(fy);
        float dy = fy - iy;
        // A source one pixel high has no lower neighbour: it samples itself.
        int iyBelow = iy + 1 < srcHeight ? iy + 1 : iy;
        uint32_t *out = dst + static_cast<size_t>(y) * dstWidth;
        for (int x = 0; x < dstWidth; ++x) {
            float fx = x * xRatio;
            int ix = static_cast<int>(fx);
            float dx = fx - ix;
            int ixRight = ix + 1 < srcWidth ? ix + 1 : ix;
            uint32_t a = src[static_cast<size_t>(iy) * srcWidth + ix];
            uint32_t b = src[static_cast<size_t>(iy) * srcWidth + ixRight];
            uint32_t c = src[static_cast<size_t>(iyBelow) * srcWidth + ix];
            uint32_t d = src[static_cast<size_t>(iyBelow) * srcWidth + ixRight];
            uint32_t pixel = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                float A = (a >> shift) & 0xff, B = (b >> shift) & 0xff;
                float C = (c >> shift) & 0xff, D = (d >> shift) & 0xff;
                float value = D * dx * dy + C * (1 - dx) * dy + (1 - dy) * (B * dx + A * (1 - dx));
                // The four weights add up to 1, so the value stays within a byte; the cast drops
                // the fraction (127.5 becomes 127).
                pixel |= (static_cast<uint32_t>(value) & 0xff) << shift;
            }
            // 0x11223344 becomes 0x11443322.
            if (swapRedBlue)
                pixel = (pixel & 0xff00ff00) | ((pixel & 0xff) << 16) | ((pixel >> 16) & 0xff);
            out[x] = pixel;
        }
    }
    return dst;
}
