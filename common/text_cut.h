#pragma once
#include <string>

// Cuts the text to at most maxBytes bytes without splitting a UTF-8
// character, so a shortened name is still valid text.
void cutUtf8(std::string &text, size_t maxBytes);
