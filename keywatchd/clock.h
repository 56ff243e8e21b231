#pragma once
// The daemon's one time base, monotonic milliseconds, and the periods of its
// idle and battery watch.

long clock_now_ms();

// Reads KEYWATCHD_TEST_TIME_DIVISOR once at start. Only tests set it: it
// divides the idle delays, the watch threads' periods and the waits of the
// suspend and radio sequences, never the key timings, so a test sees the
// whole idle sequence in seconds. Unset, every time is the product's.
void clock_init();
long clock_scaled_ms(long ms);

void clock_sleep_ms(long ms);
// Sleeps clock_scaled_ms(ms).
void clock_sleep_scaled_ms(long ms);
