#!/usr/bin/env python3
"""CPU time and wake-ups of an idle keywatchd watching two input devices.

    bench/keywatchd_idle_cpu.py [--build DIR] [--seconds N]

Runs the daemon inside the sandbox (it re-runs itself through
tools/sandbox/run) with two FIFO input devices under /dev/input and no input
at all, and prints the CPU time it used over the measured span (30 s by
default) and how often each of its threads woke up."""
import os
import sys

from sandboxed_daemon import drain_system_log, idle_benchmark_main, measure_idle, print_cpu


def measure(build, seconds):
    drain_system_log()
    devices = []
    for name in ("event0", "event1"):
        path = "/dev/input/" + name
        os.mkfifo(path)
        devices.append(os.open(path, os.O_RDWR))
    figures = measure_idle([os.path.join(build, "keywatchd", "keywatchd")], seconds)
    print("keywatchd idle, 2 input devices, %.1f s" % figures.elapsed)
    print_cpu(figures)
    # The threads in the order the daemon starts them.
    roles = ["main (poll)", "key repeat", "sleep", "routine"]
    for i, (tid, _, woke) in enumerate(figures.threads):
        print("  %-12s  %6.2f wake-ups/s" % (roles[i] if i < len(roles) else "thread " + tid, woke / figures.elapsed))
    print("  all threads   %6.2f wake-ups/s" % (sum(woke for _, _, woke in figures.threads) / figures.elapsed))


if __name__ == "__main__":
    idle_benchmark_main(__file__, measure)
