#!/usr/bin/env python3
"""orvani_inputd under load: both controller halves stream frames at the
console's rate (60 a second each, both sticks turning), and the figures are
the frames that became pad events, the latency from a frame written into its
port to its event read from the pad's input FIFO, and the daemon's processor
time, streaming and idle.

    tools/sandbox/run -- python3 "$PWD/bench/inputd_latency.py" [--seconds 20] [--rate 60] [--build DIR]

Runs in the sandbox: the ports are pseudo-terminals, the pad is the host
uinput form's FIFO. The processor time includes what the host form adds
(one more write per event, to its record file), so on the console it is
lower still. Last, bench/inputd_pacing_floor (when built) prints what two
threads doing nothing but the readers' 16 ms pauses cost on the same
machine: the part of the figure that is the price of a wake-up there.
"""
import argparse
import glob
import math
import os
import re
import struct
import subprocess
import sys
import threading
import time
import tty

FULL = 32760
CAL = (1050, 2150, 2900)        # the default calibration: min, zero, max
CENTRE, RADIUS, PERIOD = 2150, 700, 2.0
EV_ABS, ABS_X, ABS_Y, ABS_RX, ABS_RY = 3, 0, 1, 3, 4


def scale(raw, low, zero, high):
    if raw > zero:
        return min(FULL, int((raw - zero) * FULL / (high - zero)))
    if raw < zero:
        return max(-FULL, -int((zero - raw) * FULL / (zero - low)))
    return 0


def frame(x, y):
    return bytes([0xFF, 0, 0]) + struct.pack(">HH", x, y) + bytes([0xFE])


def open_port(path):
    master, slave = os.openpty()
    tty.setraw(slave)
    if os.path.lexists(path):
        os.unlink(path)
    os.symlink(os.ttyname(slave), path)
    return master, slave


def cpu_ns(pid):
    """Processor time of every thread of the process, in nanoseconds."""
    total = 0
    for stat in glob.glob("/proc/%d/task/*/schedstat" % pid):
        try:
            with open(stat) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total


def wake_ups(pid):
    """Voluntary context switches of every thread of the process: how often
    it went to sleep and was woken, whatever the machine's load."""
    total = 0
    for status in glob.glob("/proc/%d/task/*/status" % pid):
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p / 100))] if values else float("nan")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=20)
    # Frames a second of each half: 60 is the console's rate; faster halves
    # find a frame waiting after every pause.
    parser.add_argument("--rate", type=float, default=60)
    # The two halves have clocks of their own, so their frames seldom arrive
    # together; --in-step sends both at once, the worst case for the
    # daemon's pad writes, which are one at a time.
    parser.add_argument("--in-step", action="store_true")
    parser.add_argument("--build", default=os.environ.get("ORVANI_BUILD_DIR") or
                        os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build"))
    args = parser.parse_args()
    if not os.environ.get("ORVANI_SANDBOX"):
        sys.exit("run it in the sandbox: tools/sandbox/run -- python3 \"$PWD/bench/inputd_latency.py\"")

    right, left = open_port("/dev/ttyS3"), open_port("/dev/ttyS4")
    daemon = subprocess.Popen([os.path.join(args.build, "inputd", "orvani_inputd")],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        fifo = None
        for _ in range(500):
            names = [n for n in glob.glob("/var/lib/orvani-host/evdev/event*.name")
                     if open(n).read().strip() == "ORVANI Player1"]
            setups = glob.glob("/var/lib/orvani-host/serial/ttyS*.setup")
            if names and len(setups) == 2:
                fifo = "/dev/input/" + os.path.basename(names[0])[:-len(".name")]
                break
            time.sleep(0.01)
        if not fifo:
            sys.exit("orvani_inputd did not start")
        reader = os.open(fifo, os.O_RDONLY)

        sent = {}          # (axis, value) -> time the frame that gives it was written
        latencies = []
        matched = set()
        lock = threading.Lock()
        received = [0]

        def read_pad():
            buffer = b""
            while True:
                data = os.read(reader, 24 * 64)
                if not data:
                    return
                now = time.monotonic()
                buffer += data
                while len(buffer) >= 24:
                    _, _, kind, code, value = struct.unpack("<qqHHi", buffer[:24])
                    buffer = buffer[24:]
                    if kind != EV_ABS:
                        continue
                    received[0] += 1
                    with lock:
                        at = sent.get((code, value))
                        if at and at[1] not in matched:
                            matched.add(at[1])
                            latencies.append(now - at[0])

        threading.Thread(target=read_pad, daemon=True).start()

        time.sleep(1.5)
        idle_start, idle_cpu = time.monotonic(), cpu_ns(daemon.pid)
        time.sleep(3)
        idle_share = (cpu_ns(daemon.pid) - idle_cpu) / ((time.monotonic() - idle_start) * 1e9)

        frames = 0
        start = time.monotonic()
        cpu_start = cpu_ns(daemon.pid)
        wakes_start = wake_ups(daemon.pid)
        next_frame = start
        while time.monotonic() - start < args.seconds:
            angle = 2 * math.pi * (time.monotonic() - start) / PERIOD
            x = int(CENTRE + RADIUS * math.cos(angle))
            y = int(CENTRE + RADIUS * math.sin(angle))
            now = time.monotonic()
            with lock:
                # The right stick's frame is the one timed; the left turns
                # the other way so both halves stream different values.
                sent[(ABS_RX, -scale(x, *CAL))] = (now, frames)
                sent[(ABS_RY, -scale(y, *CAL))] = (now, frames)
            os.write(right[0], frame(x, y))
            if not args.in_step:
                time.sleep(max(0.0, next_frame + 0.5 / args.rate - time.monotonic()))
            os.write(left[0], frame(CENTRE * 2 - x, y))
            frames += 1
            next_frame += 1 / args.rate
            time.sleep(max(0.0, next_frame - time.monotonic()))
        elapsed = time.monotonic() - start
        time.sleep(0.2)
        share = (cpu_ns(daemon.pid) - cpu_start) / (elapsed * 1e9)
        wakes = wake_ups(daemon.pid) - wakes_start

        ms = [v * 1000 for v in latencies]
        print("orvani_inputd, both halves at %.0f frames/s each for %.0f s" % (frames / elapsed, elapsed))
        print("  right-half frames written:  %d" % frames)
        print("  frames seen as pad events:  %d (%.1f %%)" % (len(latencies), 100.0 * len(latencies) / frames))
        print("  axis events read, both halves: %d" % received[0])
        if ms:
            print("  latency frame -> event (ms): mean %.2f  median %.2f  p95 %.2f  p99 %.2f  max %.2f" % (
                sum(ms) / len(ms), percentile(ms, 50), percentile(ms, 95), percentile(ms, 99), max(ms)))
        print("  processor time streaming:   %.3f %% of one core (%.1f us per frame of either half)" % (
            100 * share, share * elapsed * 1e6 / (2 * frames)))
        print("  wake-ups of the daemon:     %.2f per frame of either half" % (wakes / (2.0 * frames)))
        print("  processor time idle:        %.3f %% of one core" % (100 * idle_share))
        print("  machine load average:       %s" % open("/proc/loadavg").read().split()[0])
    finally:
        daemon.terminate()
        daemon.wait()
    floor = os.path.join(args.build, "bench", "inputd_pacing_floor")
    if os.access(floor, os.X_OK):
        line = subprocess.run([floor, "5"], capture_output=True, text=True).stdout.strip()
        print(line)
        # What is left once the wake-ups are paid at this machine's price:
        # the daemon's own work per frame, which a machine with cheaper
        # wake-ups does not scale up.
        price = re.search(r"([0-9.]+) us per wake-up", line)
        if price and frames:
            own_us = share * elapsed * 1e6 / (2 * frames) - float(price.group(1)) * wakes / (2.0 * frames)
            print("  beyond the wake-ups:        %.1f us per frame of either half (%.3f %% of one core)" % (
                own_us, own_us * 2 * frames / elapsed / 1e4))


if __name__ == "__main__":
    main()
