#pragma once
// The once-a-second loop of the daemon: the GPIO switch, the turbo and
// rotation flag files, the key releases after the overlay lets go of the
// input devices, and the repair of a stale suspend flag. Never returns.
void inputd_run_loop();
