// A language file (res/lang/*.lang, or one a theme brings) as the menu reads
// it. Every string it keeps is one the menu can print with the built-in
// string's arguments: it formats, quickly, to a text of sensible length.
// The text is read as the file reader hands it on, without the file.
#include "fuzz_check.h"

#include "deskui/shell/lang.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char path[] = "/tmp/fuzz-lang/xx.lang";
    LanguageStrs strs;
    if (!readLangText(path, fuzzText(data, size).c_str(), strs))
        return 0;
    fuzzExpect(strs.name == "xx.lang", "a language is named after its file");
    for (const auto &[index, text] : strs.strings) {
        fuzzExpect(index >= 0 && index < kLangStrCount, "only the built-in strings' numbers are kept");
        // The built-in strings take at most a few numbers; extra arguments
        // are harmless to printf.
        char out[2048];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        int length = snprintf(out, sizeof out, text.c_str(), 1, 2, 3, 4);
#pragma GCC diagnostic pop
        fuzzExpect(length >= 0 && length < 1024, "a kept string prints to a text of sensible length");
    }
    return 0;
}
