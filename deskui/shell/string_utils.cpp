/*
 * Edits key=value files and cuts up strings. The line editor reads the whole file, checks that the
 * key is there, builds the new text in memory and only then replaces the file, so a refused value
 * or a missing key leaves it untouched.
 */
#include "deskui/shell/string_utils.h"

#include "common/file_helpers.h"
#include "common/logger.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// True for an empty string as well; tabs do not count as spaces.
bool onlySpaces(const std::string &text)
{
    return text.find_first_not_of(' ') == std::string::npos;
}

bool startsWith(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Replaces the file so a reader sees the old or the new text whole, keeping
// its mode (the hotspot file holds a passphrase).
int writeKeepingMode(const std::string &path, const std::string &text)
{
    struct stat st;
    // A file that cannot be examined gets mode 0644.
    mode_t mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    return writeFileAtomicWithMode(path.c_str(), text.data(), text.size(), mode, false) == 0 ? 0 : -2;
}
} // namespace

int replaceline(std::string &file, std::string &key, std::string &value)
{
    oprintf("replaceline %s key %s\n", file.c_str(), key.c_str());
    // The explicit length 3 keeps the NUL in the set; without it the string would end before that
    // character.
    if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
        oprintf("value of %s for %s holds a line break, refused\n", key.c_str(), file.c_str());
        return -1;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        oprintf("opening %s fail\n", file.c_str());
        return -2;
    }
    std::stringstream whole;
    whole << in.rdbuf();
    in.close();
    std::string text = whole.str();

    const std::string prefix = key + "=";
    std::istringstream words(text);
    std::string word;
    bool found = false;
    while (!found && words >> word)
        found = startsWith(word, prefix);
    if (!found) {
        oprintf("key %s not found in %s\n", key.c_str(), file.c_str());
        return -1;
    }

    bool remove = value.empty() || onlySpaces(value);
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        bool lineEnd = end != std::string::npos;
        std::string line = text.substr(start, lineEnd ? end - start : std::string::npos);
        // Moved on before the line is handled, so the continue below cannot loop on the same line.
        start = lineEnd ? end + 1 : text.size();
        // A line with an empty value is the key's line as much as any other.
        if (startsWith(line, prefix)) {
            // Skips the line break along with the line: removing a from "a=1\nb=2\n" leaves
            // "b=2\n", without a blank line.
            if (remove)
                continue;
            line = prefix + value;
        }
        out += line;
        // A last line without a line break stays without one.
        if (lineEnd)
            out += '\n';
    }
    return writeKeepingMode(file, out);
}

void replaceall(std::string &text, std::string &from, std::string &to)
{
    // An empty pattern matches at every position, so the loop would not end.
    if (from.empty())
        return;
    // Resuming behind the inserted text keeps a replacement that contains the pattern from being
    // replaced again: "a" to "aa" turns "ba" into "baa" and stops.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A path ending in a slash gives an empty string; one without a slash comes back whole.
std::string getbasename(std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
