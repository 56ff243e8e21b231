/*
 * Computes sizes, positions and time texts for the drawing code from plain numbers, with no state
 * kept between calls.
 */
#include "widget_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

CoverSize widget_cover_size(int width, int height)
{
    if (width < 1 || height < 1)
        return {0, 0};
    // The side needing the stronger reduction sets the scale: 180 x 90 gives 0.5 and so 90 x 45.
    // For 2880 x 10 the height truncates to 0 and the clamp makes it 1.
    float scale = 1.0f / std::max(width / static_cast<float>(kCoverBox), height / static_cast<float>(kCoverBox));
    int w = static_cast<int>(width * scale);
    int h = static_cast<int>(height * scale);
    return {std::clamp(w, 1, kCoverBox), std::clamp(h, 1, kCoverBox)};
}

int widget_cover_x(int width)
{
    return kCoverX + (kCoverBox - width) / 2;
}

int widget_cover_y(int height)
{
    return kCoverY + (kCoverBox - height) / 2;
}

ProgressPieces widget_progress_pieces(int position, int duration, int backgroundWidth, int leftWidth,
                                      int middleWidth)
{
    ProgressPieces pieces = {0, false, 0, kProgressX + std::max(leftWidth, 0), kProgressX};
    if (duration < 1)
        return pieces;
    // Widened before multiplying so that a large position cannot overflow.
    int64_t percent = static_cast<int64_t>(position) * 100 / duration;
    pieces.percent = static_cast<int>(std::clamp<int64_t>(percent, 0, 100));
    if (pieces.percent <= 0)
        return pieces;
    pieces.filled = true;
    int64_t fillWidth = leftWidth > 0 ? backgroundWidth - leftWidth : backgroundWidth;
    // Only whole pieces count: at 25 percent, with a background of 480 and ends and middles 6
    // wide, 474 * 25 / 600 gives 19.
    if (middleWidth > 0 && fillWidth > 0)
        pieces.middleCount = static_cast<int>(fillWidth * pieces.percent / (static_cast<int64_t>(middleWidth) * 100));
    if (pieces.middleCount > 0)
        pieces.rightX = pieces.middleX + (pieces.middleCount - 1) * middleWidth;
    return pieces;
}

std::string widget_time_text(int seconds)
{
    if (seconds < 0)
        seconds = 0;
    // Minutes run past 59 rather than turning into hours: 3725 seconds read 62:05.
    char text[32];
    snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}
