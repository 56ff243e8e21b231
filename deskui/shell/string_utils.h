#pragma once
// Text helpers: a key=value line editor for configuration files, replacing
// every occurrence, and the last component of a path.
#include <string>

// Sets every line "key=..." of file to key=value, or removes them for an
// empty (or all-space) value. 0 done; -1 when no word of the file begins
// with key=, or when value holds a line break or a NUL (it would add lines
// to the file); another non-zero value when the file cannot be read or
// written. A line that is exactly "key=" is replaced (or removed) too.
int replaceline(std::string &file, std::string &key, std::string &value);
// Left to right; the search goes on after each inserted text.
void replaceall(std::string &text, std::string &from, std::string &to);
std::string getbasename(std::string &path);
