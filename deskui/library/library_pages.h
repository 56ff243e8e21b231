#pragma once
// The library's part of the menu's start: the hooks its model and the
// framework call back through.
void registerLibraryPages();
