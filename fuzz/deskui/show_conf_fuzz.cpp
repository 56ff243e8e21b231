// A root's show.json (which items the tabs hide) as the catalogue load reads
// it, written back as the home-screen editor writes it and read again: the
// same labels with the same choice.
#include "fuzz_check.h"

#include "deskui/library/model/show_conf.h"

#include <cstdint>
#include <sys/stat.h>

namespace {
const char kRoot[] = "/tmp/fuzz-root";
const char kSavedRoot[] = "/tmp/fuzz-root-saved";
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzRequireSandbox();
    mkdir(kRoot, 0755);
    mkdir(kSavedRoot, 0755);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzWriteFile("/tmp/fuzz-root/show.json", data, size);
    loadShowConf(kRoot);
    std::vector<ShowConf> first = sShowConfList;
    if (first.empty())
        return 0;
    saveShowConf(kSavedRoot, first);
    loadShowConf(kSavedRoot);
    fuzzExpect(sShowConfList.size() == first.size(), "every entry written is read back");
    for (size_t i = 0; i < first.size(); ++i)
        fuzzExpect(sShowConfList[i].label == first[i].label && sShowConfList[i].show == first[i].show,
                   "an entry reads back with its label and choice");
    for (const ShowConf &conf : first)
        fuzzExpect(showOfLabel(conf.label) == 0 || showOfLabel(conf.label) == 1, "a choice is shown or hidden");
    return 0;
}
