/*
 * Defines two change flags shared across the program, initially false.
 */
#include "deskui/library/library_flags.h"

bool gFavoriteChanged = false;
bool gRecentListChanged = false;
