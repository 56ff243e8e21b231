#pragma once
// Held directions (d-pad and sticks) report once; the "repeatkey" thread posts
// them again while held: first after half a second, then at its 100 ms pace.

// A direction (5..8) starts now.
void update_repeat_key(int code);
// Every direction stops (a button, a centred hat or stick).
void reset_repeat_key();
// The frame loop runs the thread for its own lifetime.
void startKeyRepeat();
void stopKeyRepeat();
