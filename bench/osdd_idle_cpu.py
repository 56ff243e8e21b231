#!/usr/bin/env python3
"""CPU time and wake-ups of an idle orvani_osdd: no toast, the quick menu
hidden, so only its main loop's five passes a second run.

    bench/osdd_idle_cpu.py [--build DIR] [--seconds N]

Runs the daemon inside the sandbox (it re-runs itself through
tools/sandbox/run) in its resource folder and prints the CPU time it used
over the measured span (30 s by default) and how often each thread woke,
then the overlay's frame floor (a copy and a rotation of one full frame)."""
import os
import subprocess
import sys

from sandboxed_daemon import drain_system_log, idle_benchmark_main, measure_idle, print_cpu


def measure(build, seconds):
    drain_system_log()
    figures = measure_idle([os.path.join(build, "osdd", "orvani_osdd")], seconds, cwd=os.path.join(build, "osd"),
                           stdout=subprocess.DEVNULL)
    print("orvani_osdd idle (no toast, quick menu hidden), %.1f s" % figures.elapsed)
    print_cpu(figures)
    for _, name, woke in figures.threads:
        print("  %-12s  %6.2f wake-ups/s" % (name, woke / figures.elapsed))
    sys.stdout.flush()
    # What one frame of work costs on this machine, measured in the same run.
    subprocess.run([os.path.join(build, "bench", "osdd_frame_floor")], check=False)


if __name__ == "__main__":
    idle_benchmark_main(__file__, measure)
