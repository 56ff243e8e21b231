#include "deskui/library/model/shell_word.h"

std::string shellEscapedInQuotes(const std::string &value)
{
    std::string escaped;
    escaped.reserve(value.size() + 8);
    for (char c : value) {
        // Inside double quotes these four are the only characters the shell
        // still acts on (a newline stays literal there).
        if (c == '\\' || c == '"' || c == '$' || c == '`')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string shellQuotedWord(const std::string &value)
{
    return "\"" + shellEscapedInQuotes(value) + "\"";
}
