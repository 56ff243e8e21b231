#pragma once
// The keyboard's layout: which key sits in each of the ten columns of the
// five rows, and the characters each key types in the three layers.
constexpr int kImeColumns = 10;
constexpr int kImeRows = 5;
extern const int sVerticalGroup[kImeColumns][kImeRows];

struct ImeKeyTexts {
    const char *normal;
    const char *shift;
    const char *symbol;
};
// The texts of a character key; null for a key code without text.
const ImeKeyTexts *imeKeyTexts(int keyId);
