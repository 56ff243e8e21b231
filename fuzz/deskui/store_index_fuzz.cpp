// The store index and a category file, as a server sends them: the first
// byte chooses which of the two parsers reads the rest.
#include "fuzz_check.h"

#include "deskui/network/model/store_index.h"
#include "deskui/network/model/store_service.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {
// N is deduced from the array argument, so the search covers exactly the field and never runs into
// the next one; a plain pointer does not compile here.
template <size_t N> bool terminated(const char (&text)[N])
{
    return memchr(text, '\0', N) != nullptr;
}

// A name the index gives becomes a file of the cache, a folder of the apps
// and a URL's last part only when it is one plain component.
void expectNameStaysInItsFolder(const char *name)
{
    // A refused name is no failure: a parser may keep one, and only names the check accepts have
    // to meet the properties below.
    if (!isSafePackageName(name))
        return;
    const std::string text = name;
    fuzzExpect(text != "." && text != ".." && text.find('/') == std::string::npos &&
                   text.find('\\') == std::string::npos,
               "a safe name is one component");
    const std::string url = storePackageUrl("store.example", name);
    fuzzExpect(url == "https://store.example/store/packages/" + text + ".zip", "a package URL names its package");
    fuzzExpect(url.find("/../") == std::string::npos && url.find('?') == std::string::npos &&
                   url.find('#') == std::string::npos,
               "a package URL stays in the packages folder");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const char *text = reinterpret_cast<const char *>(data + 1);
    // Made once, zeroed, and kept between inputs, so an index is parsed over whatever the previous
    // input left in the record, including a category the other branch put in slot 0.
    static auto server = std::make_unique<DB_STORE_SERVER>();
    // An odd first byte picks the index, an even one a category file; 0x03 reads as an index. An
    // input of one byte gives the chosen parser a text of length 0.
    if (data[0] & 1) {
        parseStoreIndexText(text, size - 1, server.get());
        fuzzExpect(server->categoryCount >= 0 && server->categoryCount <= kStoreMaxCategories, "at most 16 categories");
        fuzzExpect(terminated(server->package) && terminated(server->cache) && terminated(server->label) &&
                       terminated(server->description) && terminated(server->version) && terminated(server->date),
                   "every server text terminated");
        // The count was checked just above, so the loop cannot index past the array.
        for (int i = 0; i < server->categoryCount; ++i) {
            fuzzExpect(terminated(server->categories[i].package) && terminated(server->categories[i].category),
                       "every category text terminated");
            expectNameStaysInItsFolder(server->categories[i].package);
        }
    } else {
        DB_STORE_CATEGORY &category = server->categories[0];
        // Slot 0 may still hold an earlier input's data; clearing it keeps a category's result
        // dependent on this input alone.
        memset(&category, 0, sizeof(category));
        parseStoreCategoryText(text, size - 1, &category);
        fuzzExpect(category.itemCount >= 0 && category.itemCount <= kStoreMaxPackages, "at most 256 packages");
        for (int i = 0; i < category.itemCount; ++i) {
            const DB_STORE_ITEM &item = category.items[i];
            fuzzExpect(terminated(item.package) && terminated(item.label) && terminated(item.description) &&
                           terminated(item.category) && terminated(item.sha256),
                       "every package text terminated");
            // strlen relies on the termination check before it, so the order of these two matters.
            fuzzExpect(item.sha256[0] == '\0' || strlen(item.sha256) == 64, "a digest is whole or none");
            expectNameStaysInItsFolder(item.package);
        }
    }
    return 0;
}
