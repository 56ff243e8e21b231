#pragma once
// The one logger of the system: the system log at debug priority under the
// process's own name, or standard output.

extern int sToSyslog;

// Called once at start, before any thread: non-zero logs to the system log.
void initLogger(int toSyslog);
// printf-style; the format is used as given, so callers add their own newline.
// Returns 0 when logging to the system log, else the printed character count.
int oprintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
