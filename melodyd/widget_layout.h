#pragma once
// Where the widget's pieces go on its canvas: pure arithmetic, apart from
// the drawing so that it can be checked on its own.
#include <string>

// Top-left corners in canvas pixels.
constexpr int kCoverX = 30, kCoverY = 30, kCoverBox = 90;
constexpr int kTitleX = 140, kTitleY = 30;
constexpr int kArtistX = 140, kArtistY = 76;
constexpr int kProgressX = 30, kProgressY = 132;
constexpr int kPositionX = 30, kDurationX = 455, kTimesY = 150;
constexpr int kButtonsY = 180, kPreviousX = 100, kPlayPauseX = 240, kNextX = 380;

struct CoverSize {
    int width;
    int height;
};

// The size a w x h cover is scaled to: the longer side becomes 90 (a smaller
// picture is enlarged), the other keeps the proportion and at least 1 pixel.
CoverSize widget_cover_size(int width, int height);
// The corner of a w x h cover centred in the 90 x 90 square.
int widget_cover_x(int width);
int widget_cover_y(int height);

struct ProgressPieces {
    int percent;      // 0 .. 100
    bool filled;      // the left end, middle pieces and right end are drawn
    int middleCount;  // middle pieces side by side
    int middleX;      // x of the first middle piece
    int rightX;       // x of the right end: over the last middle piece
};

// The filled part of the progress bar for a song position, with the widths
// of the bar's images (0 for an image that is missing). A position beyond
// the song fills the bar and no more.
ProgressPieces widget_progress_pieces(int position, int duration, int backgroundWidth, int leftWidth,
                                      int middleWidth);

// Seconds as "%02d:%02d" minutes and seconds; negative times read 00:00.
std::string widget_time_text(int seconds);
