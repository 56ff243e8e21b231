/*
 * Constant tables for the keyboard: the grid of key codes that vertical moves follow, and the
 * characters each code types, reached through a range-checked lookup.
 */
#include "deskui/shell/ime_layout.h"

// Each brace group is one column from top to bottom. The wide keys of the last row span two
// columns, so their codes appear twice: 0 closes columns 0 and 1, 44 closes columns 8 and 9.
const int sVerticalGroup[kImeColumns][kImeRows] = {
    {6, 16, 26, 35, 0},  {7, 17, 27, 36, 0},  {8, 18, 28, 37, 1},   {9, 19, 29, 38, 1},  {10, 20, 30, 40, 39},
    {11, 21, 31, 41, 39}, {12, 22, 32, 42, 43}, {13, 23, 33, 2, 43}, {14, 24, 34, 3, 44}, {15, 25, 4, 5, 44},
};

namespace {
// Indexed by key code; codes 0, 1, 39, 43 and 44 have no text.
const ImeKeyTexts kTexts[45] = {
    {nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}, // shift, symbols
    {"(", "(", "'"}, {")", ")", ","}, {"-", "-", ">"}, {"/", "/", "."},
    {"1", "1", "1"}, {"2", "2", "2"}, {"3", "3", "3"}, {"4", "4", "4"}, {"5", "5", "5"},
    {"6", "6", "6"}, {"7", "7", "7"}, {"8", "8", "8"}, {"9", "9", "9"}, {"0", "0", "0"},
    {"q", "Q", "!"}, {"w", "W", "@"}, {"e", "E", "#"}, {"r", "R", "$"}, {"t", "T", "%"},
    {"y", "Y", "^"}, {"u", "U", "&"}, {"i", "I", "*"}, {"o", "O", "/"}, {"p", "P", "?"},
    {"a", "A", "~"}, {"s", "S", "_"}, {"d", "D", "+"}, {"f", "F", "{"}, {"g", "G", "}"},
    {"h", "H", "|"}, {"j", "J", ":"}, {"k", "K", "\""}, {"l", "L", "<"},
    {"z", "Z", "`"}, {"x", "X", "-"}, {"c", "C", "="}, {"v", "V", "["},
    {nullptr, nullptr, nullptr}, // space
    {"b", "B", "]"}, {"n", "N", "\\"}, {"m", "M", ";"},
    {nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}, // delete, OK
};
} // namespace

const ImeKeyTexts *imeKeyTexts(int keyId)
{
    // The range test must come first, as it guards the table access. Code 39 is in range but has
    // no normal text, so it gives null too.
    if (keyId < 0 || keyId >= static_cast<int>(sizeof kTexts / sizeof kTexts[0]) || !kTexts[keyId].normal)
        return nullptr;
    return &kTexts[keyId];
}
