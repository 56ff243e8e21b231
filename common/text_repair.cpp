/*
 * Checks whether text is UTF-8 and repairs it through iconv or utf8cpp. Both GBK repairs go
 * through one whole-text conversion and set the caller's string only once every step has
 * succeeded. The loose check also counts the leads that hint at re-encoded Latin-1.
 */
#include "common/text_repair.h"

#include "common/logger.h"

#include <iconv.h>
#include <iterator>
#include <utf8cpp/utf8.h>
#include <vector>

namespace {
// Converts the whole text or fails; the output may grow to four times the
// input, which covers every step between these encodings.
int convert(const char *from, const char *to, const std::string &text, std::string *out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        oprintf("iconv_open fail\n");
        return -1;
    }
    std::vector<char> input(text.begin(), text.end());
    std::vector<char> output(text.size() * 4 + 4);
    char *in = input.data();
    size_t inLeft = input.size();
    char *outPtr = output.data();
    size_t outLeft = output.size();
    size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // iconv gives -1 for bytes it cannot convert or a sequence cut off at the end; a positive
    // result counts irreversible conversions and is accepted.
    if (rc == static_cast<size_t>(-1) || inLeft != 0) {
        oprintf("iconv fail\n");
        return -1;
    }
    out->assign(output.data(), outPtr);
    return 0;
}
} // namespace

// Looks only at the bit patterns of lead and following bytes, so the overlong C0 80 passes here
// but fails is_strict_utf8.
bool is_valid_utf8(const std::string &text, int *count)
{
    int leads = 0;
    bool valid = true;
    const size_t n = text.size();
    for (size_t i = 0; i < n && valid;) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t follow = 0;
        if (c < 0x80)
            follow = 0;
        else if ((c & 0xE0) == 0xC0)
            follow = 1;
        else if ((c & 0xF0) == 0xE0)
            follow = 2;
        else if ((c & 0xF8) == 0xF0)
            follow = 3;
        else
            valid = false;
        if (c == 0xC2 || c == 0xC3)
            ++leads;
        // A sequence running past the end is invalid, as a lone C3 is (i = 0, follow = 1, n = 1);
        // this also keeps the loop below inside the text.
        if (i + follow >= n)
            valid = valid && follow == 0;
        for (size_t k = 1; valid && k <= follow; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                valid = false;
        i += follow + 1;
    }
    if (count)
        *count = leads;
    return valid;
}

bool is_strict_utf8(const std::string &text)
{
    return utf8::is_valid(text.begin(), text.end());
}

std::string utf8_replacing_invalid(const std::string &text)
{
    if (is_strict_utf8(text))
        return text;
    std::string out;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(out));
    return out;
}

int gbk_to_utf8(const std::string &text, std::string *out)
{
    return convert("GBK", "UTF-8", text, out);
}

// For example, C3 96 C3 90 becomes the Latin-1 bytes D6 D0, which read as GBK are one character,
// E4 B8 AD in UTF-8.
int fix_double_encoding(const std::string &text, std::string *out)
{
    std::string latin1;
    if (convert("UTF-8", "LATIN1", text, &latin1) != 0) {
        oprintf("iconv utf-8 -> latin1 fail\n");
        return -1;
    }
    std::string repaired;
    if (convert("GBK", "UTF-8", latin1, &repaired) != 0) {
        oprintf("iconv gbk -> utf-8 fail\n");
        return -1;
    }
    *out = std::move(repaired);
    return 0;
}

std::string ltrim(const std::string &text)
{
    // substr would throw on npos, so text of white space alone is answered separately.
    size_t start = text.find_first_not_of(" \t\n\r\f\v");
    return start == std::string::npos ? std::string() : text.substr(start);
}
