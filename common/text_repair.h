#pragma once
// Text from files and peers made fit to store and draw: the UTF-8 checks,
// and the repair of names kept in the legacy Chinese encoding (GBK), raw or
// read as Latin-1 and encoded again as UTF-8 (as song tags often are).
#include <string>

// True when the bytes form UTF-8 sequences of one to four bytes; an empty
// text is valid. When count is given it receives the number of lead bytes
// 0xC2 and 0xC3 (what Latin-1 bytes turn into) seen.
bool is_valid_utf8(const std::string &text, int *count);

// True when the text is UTF-8 as a strict JSON reader takes it: no overlong
// forms, no surrogates, nothing above U+10FFFF. Every text the server stores
// or answers with must be.
bool is_strict_utf8(const std::string &text);
// The text with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string utf8_replacing_invalid(const std::string &text);

// Reads bytes in the legacy encoding as such: GBK to UTF-8. 0 with out set
// on success, -1 when the bytes are not GBK.
int gbk_to_utf8(const std::string &text, std::string *out);

// Undoes the double encoding: UTF-8 to Latin-1, then the bytes read as GBK
// back to UTF-8. 0 with out set on success, -1 when either step fails.
int fix_double_encoding(const std::string &text, std::string *out);

// The text without its leading white space (" \t\n\r\f\v").
std::string ltrim(const std::string &text);
