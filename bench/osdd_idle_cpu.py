#!/usr/bin/env python3
"""CPU time and wake-ups of an idle orvani_osdd: no toast, the quick menu
hidden, so only its main loop's five passes a second run.

    bench/osdd_idle_cpu.py [--build DIR] [--seconds N]

Runs the daemon inside the sandbox (it re-runs itself through
tools/sandbox/run) in its resource folder and prints the CPU time it used
over the measured span (30 s by default) and how often each thread woke."""
import argparse
import os
import subprocess

from sandboxed_daemon import SOURCE, drain_system_log, measure_idle, print_cpu, rerun_in_sandbox


def measure(build, seconds):
    drain_system_log()
    figures = measure_idle([os.path.join(build, "osdd", "orvani_osdd")], seconds, cwd=os.path.join(build, "osd"),
                           stdout=subprocess.DEVNULL)
    print("orvani_osdd idle (no toast, quick menu hidden), %.1f s" % figures.elapsed)
    print_cpu(figures)
    for _, name, woke in figures.threads:
        print("  %-12s  %6.2f wake-ups/s" % (name, woke / figures.elapsed))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"))
    parser.add_argument("--seconds", type=float, default=30.0)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    rerun_in_sandbox(__file__, ["--build", build, "--seconds", str(args.seconds)])
    measure(build, args.seconds)


if __name__ == "__main__":
    main()
