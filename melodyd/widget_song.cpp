#include "widget_song.h"

#include "common/text_repair.h"

#include <cjson/cJSON.h>
#include <cstring>

namespace {
// Returns a copy, since the item's own string goes away with the JSON tree.
std::string stringMember(const cJSON *root, const char *name)
{
    const cJSON *item = cJSON_GetObjectItem(root, name);
    return cJSON_IsString(item) ? item->valuestring : "";
}

int intMember(const cJSON *root, const char *name)
{
    // A fraction loses its decimals: 12.9 gives 12.
    const cJSON *item = cJSON_GetObjectItem(root, name);
    return cJSON_IsNumber(item) ? item->valueint : 0;
}

bool onlyQuestionMarks(const std::string &text)
{
    // The search also finds nothing in an empty text, so that case is excluded first.
    return !text.empty() && text.find_first_not_of('?') == std::string::npos;
}

// The value behind a tag key on a line of the dump, if the line holds it.
bool tagValue(const std::string &line, const char *key, std::string *value)
{
    size_t at = line.find(key);
    if (at == std::string::npos)
        return false;
    *value = ltrim(line.substr(at + strlen(key)));
    return true;
}

// The code points of a UTF-8 text as Latin-1 bytes; false when one lies
// above 0xFF (such a text is no Latin-1 text read twice).
bool asLatin1(const std::string &utf8, std::string *bytes)
{
    bytes->clear();
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            bytes->push_back(static_cast<char>(c));
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            unsigned char next = static_cast<unsigned char>(utf8[++i]);
            // The lead byte's low two bits become the top two: C3 A9 gives 0xC0 | 0x29 = 0xE9.
            bytes->push_back(static_cast<char>(((c & 0x03) << 6) | (next & 0x3F)));
        } else {
            return false;
        }
    }
    return true;
}

bool latin1Sign(unsigned char c)
{
    return (c >= 0xA0 && c <= 0xBF) || c == 0xD7 || c == 0xF7;
}
} // namespace

bool widget_parse_status(const char *text, size_t length, WidgetStatus *status)
{
    *status = WidgetStatus();
    cJSON *root = cJSON_ParseWithLength(text, length);
    if (!cJSON_IsObject(root)) {
        // Also reached with a null root after a parse error, which cJSON_Delete accepts.
        cJSON_Delete(root);
        return false;
    }
    status->filename = stringMember(root, "filename");
    status->status = stringMember(root, "status");
    status->title = stringMember(root, "title");
    status->artist = stringMember(root, "artist");
    status->duration = intMember(root, "duration");
    status->position = intMember(root, "position");
    cJSON_Delete(root);
    return true;
}

TagDump widget_parse_tag_dump(const char *text, size_t length)
{
    TagDump dump;
    bool inInput = false;
    size_t start = 0;
    while (start < length) {
        size_t end = start;
        while (end < length && text[end] != '\n')
            ++end;
        std::string line(text + start, end - start);
        // Steps over the newline; after a last line without one, start passes length and the loop
        // ends.
        start = end + 1;
        size_t input = line.find("Input #");
        if (input != std::string::npos) {
            inInput = true;
            size_t from = line.find("from '", input);
            if (from != std::string::npos) {
                std::string path = line.substr(from + 6);
                // The last closing mark counts, so a path that itself contains "':" stays whole.
                size_t close = path.rfind("':");
                dump.inputPath = close == std::string::npos ? path : path.substr(0, close);
            }
            continue;
        }
        if (!inInput)
            continue;
        // Tags of a stream must not replace the song's; a later "Input #" line opens the section
        // again.
        if (line.find("Stream #") != std::string::npos) {
            inInput = false;
            continue;
        }
        std::string value;
        if (tagValue(line, "title           :", &value))
            dump.title = value;
        else if (tagValue(line, "artist          :", &value))
            dump.artist = value;
    }
    return dump;
}

bool widget_song_matches(const std::string &filename, const std::string &inputPath)
{
    size_t slash = filename.rfind('/');
    if (slash == std::string::npos)
        return false;
    return inputPath.find(filename.substr(slash + 1)) != std::string::npos;
}

bool widget_shows_double_encoding(const std::string &utf8)
{
    std::string bytes;
    if (!asLatin1(utf8, &bytes))
        return false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80 && c <= 0x9F)
            return true;
        if (!latin1Sign(c))
            continue;
        // With bytes C3 A9, A9 is a sign beside C3, so the text counts; in "20 °C" the B0 stands
        // between a space and a letter and does not.
        bool highBefore = i > 0 && static_cast<unsigned char>(bytes[i - 1]) >= 0xA0;
        bool highAfter = i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) >= 0xA0;
        if (highBefore || highAfter)
            return true;
    }
    return false;
}

std::string widget_repair_tag(const std::string &value, bool matches, const std::string &dumpValue)
{
    std::string text = value;
    if (matches && (text.empty() || !is_valid_utf8(text, nullptr) || onlyQuestionMarks(text)))
        text = dumpValue;
    int leads = 0;
    // The count must exceed a quarter of the bytes: a 12-byte text needs at least 4.
    if (!text.empty() && is_valid_utf8(text, &leads) && leads > static_cast<int>(text.size() / 4) &&
        widget_shows_double_encoding(text)) {
        std::string repaired;
        // On a nonzero result the text stays as it was.
        if (fix_double_encoding(text, &repaired) == 0)
            text = repaired;
    }
    return text;
}
