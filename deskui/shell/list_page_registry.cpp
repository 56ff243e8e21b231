#include "deskui/shell/list_page_registry.h"

#include <map>

namespace {
// Filled on the user-interface thread before the first frame, read there only.
std::map<int, ListPage> &pages()
{
    static std::map<int, ListPage> registered;
    return registered;
}
} // namespace

void registerListPage(int type, ListPage page)
{
    pages()[type] = page;
}

const ListPage *findListPage(int type)
{
    auto found = pages().find(type);
    return found != pages().end() ? &found->second : nullptr;
}

void clearListPages()
{
    pages().clear();
}
