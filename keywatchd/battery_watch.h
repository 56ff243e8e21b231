#pragma once
// The routine check, once a second: the Bluetooth audio service beside a
// running Bluetooth daemon, the charger messages, and the low-battery
// warning with its LED animation and the power-off below 2 percent.
// Never returns.
void routine_check_thread();
