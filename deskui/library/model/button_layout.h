#pragma once
// The controller button layout of the program about to run, from setting
// slot 2: the key driver's order parameter and the stick daemon's rotation
// flag.

#define BUTTON_CONFIG_FILE "/sys/module/gpio_keys_polled/parameters/button_config"
#define ROTATE_FLAG_FILE "/var/orvani_inputd/rotate_270"

void setupButtonLayout();
