/*
 * Supplies monotonic time and sleeps, with scaled waits divided by sTimeDivisor, which stays 1
 * unless clock_init accepts a value from 2 to 1000.
 */
#include "clock.h"

#include "common/logger.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {
long sTimeDivisor = 1;
}

long clock_now_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

void clock_init()
{
    const char *text = getenv("KEYWATCHD_TEST_TIME_DIVISOR");
    if (!text)
        return;
    long value = strtol(text, nullptr, 10);
    if (value > 1 && value <= 1000) {
        sTimeDivisor = value;
        oprintf("test time divisor %ld\n", value);
    }
}

long clock_scaled_ms(long ms)
{
    return ms / sTimeDivisor;
}

void clock_sleep_ms(long ms)
{
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    // nanosleep puts the remaining time back into ts, so a sleep cut short by a signal continues
    // for the rest only.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void clock_sleep_scaled_ms(long ms)
{
    clock_sleep_ms(clock_scaled_ms(ms));
}
