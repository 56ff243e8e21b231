/*
 * Defines the two flags, both clear until a change sets one.
 */
#include "deskui/library/model/library_flags.h"

std::atomic<bool> gFavoriteChanged{false};
std::atomic<bool> gRecentListChanged{false};
