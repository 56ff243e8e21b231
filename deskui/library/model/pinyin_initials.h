#pragma once
// Initials of a game name: one byte per code point, an ASCII character for
// itself and a Chinese character for the first letter of its Mandarin
// syllable. They fill the search columns of the game-list caches.
#include <cstdint>
#include <map>
#include <string>

// Code point -> syllable ("qiu1"); filled once at start-up, read only after.
extern std::map<uint32_t, std::string> gPinyinMap;

// Fills gPinyinMap from the generated reading table (pinyin_table.h); start-up
// calls it once before any list or search needs initials.
void loadPinyinMap();

// The initials of a UTF-8 name. A code point missing from the map gives a
// blank; a malformed name gives one byte for each code point its lead bytes
// announce, never reading past its end.
std::string GetPinyinInitials2(const char *name);
