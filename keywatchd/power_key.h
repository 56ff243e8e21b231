#pragma once
// The power key: a short press toggles the panel, holding it 1.5 s ends the
// launched program and hides the overlay, holding it over 6 s powers off.

// Value 1 press, 2 auto-repeat, 0 release; on the main thread.
void power_key_event(int value);

// Watches the held power and volume keys every 100 ms while one is down.
// Never returns.
void key_repeat_thread();
