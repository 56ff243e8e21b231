#pragma once
// The main thread's loop: one poll without a time limit over the device
// notifications and every input device. Never returns.
void loop_run(int notifyFlags);
