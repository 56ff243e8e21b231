#pragma once
// The store's pages in the running menu: the category list (30), a
// category's packages (31), the package detail window (32) and the server
// chooser (35), registered by window type, with the store's events wired in.
void registerStorePages();
// Ends a running store download at shutdown.
void stopStore();
