#pragma once
// The GPIO lines the daemon drives and reads through sysfs: lines 110 and 114
// driven high at start, line 243 a switch reported as SW_TABLET_MODE.

void gpio_prepare_lines();

// The switch's value, or -1 when its line cannot be read.
int gpio_read_switch();
