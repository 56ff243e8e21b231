// A downloaded package archive: the check of every name unzip may write its
// entries under, before unzip sees it. The first byte gives the length of
// the package name taken from the bytes after it (the folder every entry
// must lie in, when it is a safe package name); the rest is the archive.
#include "fuzz_check.h"

#include "deskui/network/model/store_index.h"
#include "deskui/network/model/zip_check.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {
// Where unzip -d STAGING writes name, read step by step as the kernel
// would: "" when it would leave STAGING or name is no plain relative path.
std::string landing(const std::string &name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return "";
    std::vector<std::string> steps;
    size_t start = 0;
    while (start < name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        std::string step = name.substr(start, end - start);
        if (step == "..") {
            if (steps.empty())
                return "";
            steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        start = end + 1;
    }
    std::string path = "STAGING";
    for (const std::string &step : steps)
        path += "/" + step;
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    size_t nameLength = data[0] % 17;
    if (nameLength + 1 > size)
        return 0;
    std::string package(reinterpret_cast<const char *>(data + 1), nameLength);
    const std::string folder = isSafePackageName(package.c_str()) ? package : "app";
    const uint8_t *archive = data + 1 + nameLength;
    const size_t archiveSize = size - 1 - nameLength;

    std::string why;
    ZipSummary summary;
    bool ok = checkZipEntries(archive, archiveSize, folder, &why, &summary);
    fuzzExpect(ok == why.empty(), "a reason exactly when refused");
    if (ok) {
        fuzzExpect(!summary.names.empty() || summary.declaredBytes == 0, "sizes only of entries");
        for (const std::string &name : summary.names) {
            const std::string at = landing(name);
            fuzzExpect(at.compare(0, folder.size() + 9, "STAGING/" + folder + "/") == 0 ||
                           (at == "STAGING/" + folder && name.back() == '/'),
                       "every name unzip may use lands in the package's folder");
            fuzzExpect(name.find("/../") == std::string::npos && name.compare(0, 3, "../") != 0,
                       "no step up");
        }
    }
    bool anyFolder = checkZipEntries(archive, archiveSize, "", &why);
    fuzzExpect(!ok || anyFolder, "what passes for one folder passes for any");
    return 0;
}
