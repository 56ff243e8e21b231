// What the music widget reads about the song: the player's status file and
// the tag reader's dump, with the title and artist repaired from them. A
// repaired text is UTF-8 whenever what it came from was.
#include "fuzz_check.h"

#include "widget_song.h"

#include "common/text_repair.h"

#include <cstdint>
#include <cstring>

namespace {
bool valid(const std::string &text)
{
    return is_valid_utf8(text, nullptr);
}

void checkTag(const std::string &value, bool matches, const std::string &dumpValue)
{
    std::string shown = widget_repair_tag(value, matches, dumpValue);
    if (valid(value) && valid(dumpValue))
        fuzzExpect(valid(shown), "a repaired tag stays UTF-8");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The input is the status text, a NUL byte, then the tag dump.
    const char *text = reinterpret_cast<const char *>(data);
    const void *nul = memchr(data, 0, size);
    size_t statusLength = nul ? static_cast<size_t>(static_cast<const uint8_t *>(nul) - data) : size;
    size_t dumpStart = nul ? statusLength + 1 : size;

    WidgetStatus status;
    widget_parse_status(text, statusLength, &status);
    TagDump dump = widget_parse_tag_dump(text + dumpStart, size - dumpStart);
    for (const std::string *field : {&dump.inputPath, &dump.title, &dump.artist})
        fuzzExpect(field->find('\n') == std::string::npos, "a dump field is one line");
    fuzzExpect(dump.title.find_first_of(" \t") != 0 && dump.artist.find_first_of(" \t") != 0,
               "tag values start after their white space");

    bool matches = widget_song_matches(status.filename, dump.inputPath);
    fuzzExpect(!matches || status.filename.find('/') != std::string::npos, "a name without a folder never matches");
    checkTag(status.title, matches, dump.title);
    checkTag(status.artist, matches, dump.artist);
    return 0;
}
