#pragma once
// How a value from a file, the user or a peer enters a launch line: as one
// double-quoted shell word, so that /bin/sh hands it to the program as one
// argument whatever bytes it holds.
#include <string>

// The value with a backslash before every backslash, double quote, dollar
// sign and backquote: ready to sit between double quotes the line already has.
std::string shellEscapedInQuotes(const std::string &value);
// The same between double quotes of its own.
std::string shellQuotedWord(const std::string &value);
