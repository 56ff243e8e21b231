#pragma once
// What the store says when a download of the index or of a package fails,
// in the menu's own strings (so each language file translates it).
#include "deskui/network/model/store_download.h"

#include <string>

enum class StoreFetch { Index, Package };

// The notice's text for a failure; "" for none. A failure for want of space
// names the free space of shortFolder (by default the fetch's target).
std::string storeFailureText(StoreFailure failure, StoreFetch what, const std::string &shortFolder = std::string());
// Shows that text as the pending notice (nothing for none).
void showStoreFailure(StoreFailure failure, StoreFetch what, const std::string &shortFolder = std::string());
