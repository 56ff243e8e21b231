#pragma once
// The app catalogue read again after the store installed or removed a
// package, so the Apps tab and the detail window see the change.
void reloadStoreApps();
