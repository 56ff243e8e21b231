#pragma once
#include <cstdint>

// Milliseconds of the monotonic clock. Frame pacing, key timing and
// debouncing use it, so setting the date never freezes or floods the menu.
uint64_t monotonicMs();
