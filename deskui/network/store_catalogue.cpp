/*
 * Refreshes the shared app list through the library's own loader.
 */
#include "deskui/network/store_catalogue.h"

#include "deskui/library/model/catalogue.h"

void reloadStoreApps()
{
    reloadAppList();
}
