#pragma once
// What the store says when a download of the index or of a package fails,
// in the menu's own strings (so each language file translates it).
#include "deskui/network/model/store_download.h"

#include <string>

enum class StoreFetch { Index, Package };

// The notice's text for a failure; "" for none.
std::string storeFailureText(StoreFailure failure, StoreFetch what);
// Shows that text as the pending notice (nothing for none).
void showStoreFailure(StoreFailure failure, StoreFetch what);
