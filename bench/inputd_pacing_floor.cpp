// What the stick daemon's pacing alone costs on this machine: two threads
// that do nothing but wake every 16 ms, about as often as the two frame
// readers wake for a half's 60 frames a second. The daemon's own figure (bench/inputd_latency.py) is read
// against this floor, which is mostly the price of a wake-up here.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {
[[noreturn]] void pause16ms()
{
    struct timespec pause = {0, 16 * 1000 * 1000};
    for (;;)
        nanosleep(&pause, nullptr);
}

double seconds(clockid_t clock)
{
    struct timespec now;
    clock_gettime(clock, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}
} // namespace

int main(int argc, char **argv)
{
    int duration = argc > 1 ? std::atoi(argv[1]) : 10;
    std::thread(pause16ms).detach();
    std::thread(pause16ms).detach();
    double wall = seconds(CLOCK_MONOTONIC);
    double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
    struct timespec wait = {duration, 0};
    nanosleep(&wait, nullptr);
    wall = seconds(CLOCK_MONOTONIC) - wall;
    cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
    double wakeUps = 2 * wall / 0.016;
    printf("pacing floor: two threads pausing 16 ms for %.0f s: %.3f %% of one core, %.1f us per wake-up\n", wall,
           100 * cpu / wall, cpu * 1e6 / wakeUps);
    return 0;
}
