#pragma once
// The name lines of the game detail window: pieces of 15 bytes that never
// cut a UTF-8 character, a "-" where a word goes on, at most four lines.
#include <string>
#include <vector>

std::vector<std::string> splitNames(const std::string &name);
