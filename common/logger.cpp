/*
 * Sends printf-style messages to the system log or to standard output, as the flag set by
 * initLogger decides.
 */
#include "common/logger.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <syslog.h>
#include <unistd.h>

int sToSyslog = 0;

namespace {
// openlog keeps the pointer it is given, so the identity must outlive it.
char procname[64];

void closeSystemLog()
{
    closelog();
}
} // namespace

void initLogger(int toSyslog)
{
    sToSyslog = toSyslog;
    if (!toSyslog)
        return;
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/comm", static_cast<int>(getpid()));
    // The identity stays empty when the process's name cannot be read; logging is opened all the
    // same.
    procname[0] = '\0';
    if (FILE *fp = fopen(path, "re")) {
        if (fgets(procname, sizeof procname, fp))
            procname[strcspn(procname, "\n")] = '\0';
        fclose(fp);
    }
    openlog(procname, LOG_PID, LOG_USER);
    atexit(closeSystemLog);
}

int oprintf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int result = 0;
    if (sToSyslog) {
        vsyslog(LOG_DEBUG, format, args);
    } else {
        result = vprintf(format, args);
        // Flushed at once, so a message is not held back when the output is a pipe or lost if the
        // process is killed.
        fflush(stdout);
    }
    va_end(args);
    return result;
}
