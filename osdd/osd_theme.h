#pragma once
#include <cstddef>

// The overlay's theme folder, handed over by the menu in a file that this
// daemon deletes once read.
#define THEME_FILE "/tmp/orvani_osd/theme_file"
constexpr size_t kThemeSize = 1024;

extern char s_theme[kThemeSize];

// When the theme file exists: its first line into folder, the file deleted,
// and true. false when there is no theme file.
bool osd_theme_take(char *folder, size_t capacity);
