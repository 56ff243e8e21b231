#pragma once
// The Mandarin reading of every ideograph the Unicode Han database gives one
// for: code point and syllable with its tone digit ("qiu1"). The table is
// generated (tools/pinyin/gen-pinyin-table) and sorted by code point.
#include <cstddef>
#include <cstdint>

constexpr size_t kPinyinSyllableSize = 8;

struct PinyinPair {
    uint32_t code;
    char syllable[kPinyinSyllableSize];
};

extern const PinyinPair thePinyinData[];
extern const size_t thePinyinDataCount;
