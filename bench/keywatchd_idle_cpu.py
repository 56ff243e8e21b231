#!/usr/bin/env python3
"""CPU time and wake-ups of an idle keywatchd watching two input devices.

    bench/keywatchd_idle_cpu.py [--build DIR] [--seconds N]

Runs the daemon inside the sandbox (it re-runs itself through
tools/sandbox/run) with two FIFO input devices under /dev/input and no input
at all, and prints the CPU time it used over the measured span (30 s by
default) and how often each of its threads woke up."""
import argparse
import os
import socket
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)


def thread_switches(pid):
    counts = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        name = open("/proc/%d/task/%s/comm" % (pid, tid)).read().strip()
        status = open("/proc/%d/task/%s/status" % (pid, tid)).read().splitlines()
        total = 0
        for line in status:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                total += int(line.split()[1])
        counts[tid] = (name, total)
    return counts


def cpu_ns(pid):
    """On-CPU time of every thread in nanoseconds, from the scheduler."""
    total = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        total += int(open("/proc/%d/task/%s/schedstat" % (pid, tid)).read().split()[0])
    return total


def cpu_ticks(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def measure(build, seconds):
    # A sink for the daemon's log, as on the console.
    log = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    if os.path.exists("/dev/log"):
        os.unlink("/dev/log")
    log.bind("/dev/log")
    threading.Thread(target=lambda: [log.recv(8192) for _ in iter(int, 1)], daemon=True).start()

    devices = []
    for name in ("event0", "event1"):
        path = "/dev/input/" + name
        os.mkfifo(path)
        devices.append(os.open(path, os.O_RDWR))
    daemon = subprocess.Popen([os.path.join(build, "keywatchd", "keywatchd")])
    time.sleep(2)  # start-up and the first passes of the watch threads
    if daemon.poll() is not None:
        sys.exit("keywatchd ended at start")
    hz = os.sysconf("SC_CLK_TCK")
    ticks0, ns0, switches0 = cpu_ticks(daemon.pid), cpu_ns(daemon.pid), thread_switches(daemon.pid)
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    ticks1, ns1, switches1 = cpu_ticks(daemon.pid), cpu_ns(daemon.pid), thread_switches(daemon.pid)
    daemon.terminate()
    daemon.wait()

    cpu_ms = (ns1 - ns0) / 1e6
    print("keywatchd idle, 2 input devices, %.1f s" % elapsed)
    print("  cpu time      %.2f ms (%.4f %% of one core)" % (cpu_ms, cpu_ms / (elapsed * 10.0)))
    print("  user+system   %d ms (clock ticks of %d ms)" % ((ticks1 - ticks0) * 1000 // hz, 1000 // hz))
    # The threads in the order the daemon starts them.
    roles = ["main (poll)", "key repeat", "sleep", "routine"]
    total = 0
    for i, (tid, (name, count)) in enumerate(sorted(switches1.items(), key=lambda item: int(item[0]))):
        woke = count - switches0.get(tid, (name, 0))[1]
        total += woke
        print("  %-12s  %6.2f wake-ups/s" % (roles[i] if i < len(roles) else "thread " + tid, woke / elapsed))
    print("  all threads   %6.2f wake-ups/s" % (total / elapsed))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"))
    parser.add_argument("--seconds", type=float, default=30.0)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    if not os.environ.get("ORVANI_SANDBOX"):
        os.execv(os.path.join(SOURCE, "tools/sandbox/run"),
                 [os.path.join(SOURCE, "tools/sandbox/run"), "--", sys.executable, os.path.abspath(__file__),
                  "--build", build, "--seconds", str(args.seconds)])
    measure(build, args.seconds)


if __name__ == "__main__":
    main()
