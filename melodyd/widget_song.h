#pragma once
// What the widget shows of the song: the player's status file and the tag
// dump the play thread saves before each song, and the repair of titles and
// artists that the player reports badly.
#include <cstddef>
#include <string>

struct WidgetStatus {
    std::string filename;
    std::string status;
    std::string title;
    std::string artist;
    int duration = 0;
    int position = 0;
};

// The player's status text (not NUL-terminated) as a JSON object; names are
// matched without regard to case, absent or mistyped members are empty or 0.
// False when the text is not a JSON object.
bool widget_parse_status(const char *text, size_t length, WidgetStatus *status);

struct TagDump {
    std::string inputPath;
    std::string title;
    std::string artist;
};

// The tag reader's report: the input path of its "Input #" section and the
// title and artist tags of that section (before its first stream).
TagDump widget_parse_tag_dump(const char *text, size_t length);

// The status's song is the one the dump describes: its file name (after the
// last "/") occurs in the dump's input path. A name without "/" never does.
bool widget_song_matches(const std::string &filename, const std::string &inputPath);

// True when Latin-1 bytes decoded from UTF-8 look like another encoding's
// bytes read as Latin-1: a C1 control byte, or a Latin-1 sign (0xA0 to 0xBF,
// the multiplication and division signs) right beside another byte above
// 0x9F. Real Latin-1 words ("Ação", "Straße") have neither.
bool widget_shows_double_encoding(const std::string &utf8);

// A title or artist as the widget draws it: one that is empty, not UTF-8
// or only "?" is taken from the tag dump when the songs match; then one
// that reads as GBK text encoded twice is decoded once more.
std::string widget_repair_tag(const std::string &value, bool matches, const std::string &dumpValue);
