// The check of a downloaded archive's entry names before unzip sees it.
#include "fuzz_check.h"

#include "deskui/network/model/zip_check.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string why;
    bool ok = checkZipEntries(data, size, "app", &why);
    fuzzExpect(ok == why.empty(), "a reason exactly when refused");
    bool anyFolder = checkZipEntries(data, size, "", &why);
    fuzzExpect(!ok || anyFolder, "what passes for one folder passes for any");
    return 0;
}
