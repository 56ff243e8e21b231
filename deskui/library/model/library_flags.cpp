#include "deskui/library/model/library_flags.h"

bool gFavoriteChanged = false;
bool gRecentListChanged = false;
