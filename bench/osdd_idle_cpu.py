#!/usr/bin/env python3
"""CPU time and wake-ups of an idle orvani_osdd: no toast, the quick menu
hidden, so only its main loop's five passes a second run.

    bench/osdd_idle_cpu.py [--build DIR] [--seconds N]

Runs the daemon inside the sandbox (it re-runs itself through
tools/sandbox/run) in its resource folder and prints the CPU time it used
over the measured span (30 s by default) and how often each thread woke."""
import argparse
import os
import socket
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)


def threads(pid):
    out = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        base = "/proc/%d/task/%s/" % (pid, tid)
        name = open(base + "comm").read().strip()
        switches = sum(int(line.split()[1]) for line in open(base + "status")
                       if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))
        cpu = int(open(base + "schedstat").read().split()[0])
        out[tid] = (name, switches, cpu)
    return out


def measure(build, seconds):
    log = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    if os.path.exists("/dev/log"):
        os.unlink("/dev/log")
    log.bind("/dev/log")
    threading.Thread(target=lambda: [log.recv(8192) for _ in iter(int, 1)], daemon=True).start()
    daemon = subprocess.Popen([os.path.join(build, "osdd", "orvani_osdd")], cwd=os.path.join(build, "osd"),
                              stdout=subprocess.DEVNULL)
    time.sleep(2)
    if daemon.poll() is not None:
        sys.exit("orvani_osdd ended at start")
    before = threads(daemon.pid)
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    after = threads(daemon.pid)
    daemon.terminate()
    daemon.wait()
    cpu_ms = sum(a[2] - before.get(t, (0, 0, 0))[2] for t, a in after.items()) / 1e6
    print("orvani_osdd idle (no toast, quick menu hidden), %.1f s" % elapsed)
    print("  cpu time      %.2f ms (%.4f %% of one core)" % (cpu_ms, cpu_ms / (elapsed * 10.0)))
    for tid, (name, switches, _) in sorted(after.items(), key=lambda item: int(item[0])):
        woke = switches - before.get(tid, (name, 0, 0))[1]
        print("  %-12s  %6.2f wake-ups/s" % (name, woke / elapsed))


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
