/*
 * Keeps a map from window type to maker, plus one generic maker for types absent from it.
 * Registration has to come first, since makeWindow only looks up what is there. openWindow adds
 * init and the push onto gWinList.
 */
#include "deskui/shell/window_registry.h"

#include "common/logger.h"

#include <map>

namespace {
// Filled on the user-interface thread before the first frame, read there only.
std::map<int, WindowMaker> &makers()
{
    static std::map<int, WindowMaker> registered;
    return registered;
}
WindowMaker sGenericMaker = nullptr;
} // namespace

void registerWindowType(int type, WindowMaker make)
{
    auto [at, added] = makers().insert({type, make});
    if (!added && at->second != make) {
        oprintf("window type %d registered again\n", type);
        at->second = make;
    }
}

void registerGenericWindow(WindowMaker make)
{
    sGenericMaker = make;
}

void clearWindowRegistry()
{
    makers().clear();
    sGenericMaker = nullptr;
}

OrvanisWindow *makeWindow(const WindowRequest &request)
{
    auto found = makers().find(request.type);
    // A type registered with a null maker gets no window: the generic maker stands in only for
    // types absent from the map.
    WindowMaker make = found != makers().end() ? found->second : sGenericMaker;
    return make ? make(request) : nullptr;
}

int openWindow(const WindowRequest &request)
{
    if (!gWinList)
        return -1;
    OrvanisWindow *window = makeWindow(request);
    if (!window)
        return -1;
    window->init();
    gWinList->push_back(window);
    return 0;
}
