#include "deskui/network/model/wget_log.h"

#include "common/logger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
constexpr size_t kTailBytes = 200;
constexpr size_t kHeadBytes = 1024;
// The largest log read whole; a longer one is read at its head and its tail.
constexpr long kLogReadMax = 1 << 20;

// A decimal number at text (after optional blanks), clamped to 32 bits; false
// when no digit is there.
bool readNumber(const std::string &text, size_t at, int32_t *out)
{
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at >= text.size() || text[at] < '0' || text[at] > '9')
        return false;
    long long value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at] - '0');
        if (value > 0x7fffffff)
            value = 0x7fffffff;
        ++at;
    }
    *out = static_cast<int32_t>(value);
    return true;
}

// "%dK .......... .......... .......... .......... .......... %d": the
// kilobytes so far, five groups of ten dots (the last line of a download
// may have fewer), the percent.
bool progressLine(const std::string &line, int32_t *kib, int32_t *percent)
{
    size_t at = 0;
    while (at < line.size() && line[at] == ' ')
        ++at;
    int32_t done = 0;
    if (!readNumber(line, at, &done))
        return false;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9')
        ++at;
    if (at >= line.size() || line[at] != 'K')
        return false;
    ++at;
    // Fifty dots in five groups; fewer on the last line, none for an empty file.
    while (at < line.size() && (line[at] == '.' || line[at] == ' '))
        ++at;
    int32_t value = 0;
    if (!readNumber(line, at, &value))
        return false;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9')
        ++at;
    // The number after the dots is the percent only when a '%' follows it.
    if (at >= line.size() || line[at] != '%' || value > 100)
        return false;
    *kib = done;
    *percent = value;
    return true;
}

void fileNameAfterSaving(const std::string &head, char (&to)[256])
{
    size_t at = head.find("Saving to");
    if (at == std::string::npos)
        return;
    at += strlen("Saving to");
    for (int skipped = 0; skipped < 4 && at < head.size() && strchr(": `'\xe2\x80\x98", head[at]); ++skipped)
        ++at;
    // A typographic opening quote is three bytes.
    while (at < head.size() && (static_cast<unsigned char>(head[at]) >= 0x80))
        ++at;
    size_t end = at;
    while (end < head.size() && head[end] != ' ' && head[end] != '\n' && head[end] != '\r')
        ++end;
    std::string word = head.substr(at, end - at);
    size_t quote = word.find_last_of("'");
    if (quote != std::string::npos)
        word.resize(quote);
    // The typographic closing quote.
    size_t closing = word.rfind("\xe2\x80\x99");
    if (closing != std::string::npos)
        word.resize(closing);
    snprintf(to, sizeof(to), "%s", word.c_str());
}
} // namespace

WGET_MSG parseWgetLog(const char *text, size_t length)
{
    WGET_MSG msg;
    memset(&msg, 0, sizeof(msg));
    if (!text || length == 0)
        return msg;
    const std::string all(text, length);
    const std::string tail = all.substr(length > kTailBytes ? length - kTailBytes : 0);
    size_t start = 0;
    while (start < tail.size()) {
        size_t end = tail.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = tail.size();
        int32_t kib = 0, percent = 0;
        if (end > start && progressLine(tail.substr(start, end - start), &kib, &percent)) {
            msg.downloaded = kib;
            msg.percent = percent;
        }
        start = end + 1;
    }
    if (msg.downloaded == 0 && msg.percent == 0) {
        size_t saved = tail.find("' saved [");
        if (saved == std::string::npos)
            saved = tail.find("\xe2\x80\x99 saved [");
        if (saved != std::string::npos) {
            readNumber(tail, tail.find('[', saved) + 1, &msg.downloaded);
            msg.percent = 100;
        } else if (tail.find("already fully") != std::string::npos) {
            msg.downloaded = 0;
            msg.percent = 100;
        }
    }
    const std::string head = all.substr(0, kHeadBytes);
    size_t lengthAt = head.find("Length: ");
    if (lengthAt != std::string::npos)
        readNumber(head, lengthAt + strlen("Length: "), &msg.totalLength);
    fileNameAfterSaving(head, msg.fileName);
    return msg;
}

WGET_MSG readWgetLog(const char *path)
{
    WGET_MSG msg;
    memset(&msg, 0, sizeof(msg));
    FILE *fp = fopen(path, "rb");
    if (!fp)
        return msg;
    std::string text;
    fseek(fp, 0, SEEK_END);
    long size = ftell(fp);
    if (size > 0) {
        if (size <= kLogReadMax) {
            text.resize(static_cast<size_t>(size));
            fseek(fp, 0, SEEK_SET);
            text.resize(fread(&text[0], 1, text.size(), fp));
        } else {
            // Head and tail only: what lies between is never looked at.
            std::string head(kHeadBytes, '\0'), tail(kTailBytes, '\0');
            fseek(fp, 0, SEEK_SET);
            head.resize(fread(&head[0], 1, head.size(), fp));
            fseek(fp, size - static_cast<long>(kTailBytes), SEEK_SET);
            tail.resize(fread(&tail[0], 1, tail.size(), fp));
            text = head + "\n" + tail;
        }
    }
    fclose(fp);
    msg = parseWgetLog(text.data(), text.size());
    oprintf("download [%s]: size:%d   done: %dKB  %d%%\n", msg.fileName, msg.totalLength, msg.downloaded,
            msg.percent);
    return msg;
}
