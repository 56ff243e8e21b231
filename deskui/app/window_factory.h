#pragma once
// The application's window types: what each saved type is rebuilt as, and
// the stack the menu starts with.
#include "deskui/shell/window.h"

// Registers the windows of the application and of the library with the
// window registry; the generic list window builds every other type.
void registerAppWindows();

// Rebuilds the stack from /tmp/state.json (deleting it), or builds the
// navigation page on a fresh start, then restores the list positions.
void restoreWindowStack(WindowStack &stack);
