#pragma once
// Ends the daemons of the station and access-point modes by name, as the
// process lookup of the shared library finds them (the program path holds
// the name followed by its end or a space).

// Sends sig to every such process. The number of processes signalled.
int signalProcessesNamed(const char *name, int sig);
