#!/usr/bin/env python3
"""orvani_inputd under load: both controller halves stream frames at the
console's rate (60 a second each, both sticks turning). The daemon's
processor time per frame is set beside a floor measured in the same run:
bench/inputd_reader_floor, two threads that only wait for their ports and
read them, is fed the same frames at the same moments by the same writer,
and both processor times are taken over the same interval. Then the frames
that became pad events and the latency from a frame written into its port
to its event read from the pad's input FIFO.

    TMPDIR=/dev/shm tools/sandbox/run -- python3 "$PWD/bench/inputd_latency.py" [--rounds 3] [--seconds 10] [--rate 60] [--build DIR]

Runs in the sandbox: the ports are pseudo-terminals, the pad is the host
uinput form's FIFO. Nobody reads the FIFO during the rounds (its reader's
wake-ups would be the daemon's cost, not its work); the latency phase that
follows reads it. The host form's records are in the daemon's figure, so on
the console it is lower still. With the sandbox's root on a disk (TMPDIR
unset) every write into the pad's FIFO also journals the FIFO's new time,
which the console's /dev/uinput does not; a root on a tmpfs leaves that out.
"""
import argparse
import glob
import math
import os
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


def open_port(path=None):
    """A pseudo-terminal, linked at path when given; (master, slave)."""
    master, slave = os.openpty()
    tty.setraw(slave)
    if path:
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


class Writer:
    """Writes each half's frame to the daemon's port and the floor's at the
    same moment; the left half half a frame after the right, as two
    controllers with clocks of their own seldom send together."""

    def __init__(self, daemon_ports, floor_ports, rate, in_step):
        self.daemon_ports, self.floor_ports = daemon_ports, floor_ports
        self.rate, self.in_step = rate, in_step
        self.on_frame = None    # called with the right half's x, y before it is written

    def stream(self, seconds):
        """Streams for the given time; returns (frames of each half, elapsed)."""
        frames = 0
        start = time.monotonic()
        next_frame = start
        while time.monotonic() - start < seconds:
            angle = 2 * math.pi * (time.monotonic() - start) / PERIOD
            x = int(CENTRE + RADIUS * math.cos(angle))
            y = int(CENTRE + RADIUS * math.sin(angle))
            if self.on_frame:
                self.on_frame(x, y, frames)
            for half in (0, 1):
                if half == 1 and not self.in_step:
                    time.sleep(max(0.0, next_frame + 0.5 / self.rate - time.monotonic()))
                # The left stick turns the other way, so both halves stream
                # different values.
                data = frame(x, y) if half == 0 else frame(CENTRE * 2 - x, y)
                os.write(self.daemon_ports[half], data)
                os.write(self.floor_ports[half], data)
            frames += 1
            next_frame += 1 / self.rate
            # A half sends at its own steady rate: a writer that fell behind
            # (a busy machine) goes on from now instead of sending the frames
            # it missed in a burst, which no half does.
            if time.monotonic() > next_frame + 0.5 / self.rate:
                next_frame = time.monotonic()
            time.sleep(max(0.0, next_frame - time.monotonic()))
        return frames, time.monotonic() - start


def start_daemon(build):
    daemon = subprocess.Popen([os.path.join(build, "inputd", "orvani_inputd")],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(500):
        names = [n for n in glob.glob("/var/lib/orvani-host/evdev/event*.name")
                 if open(n).read().strip() == "ORVANI Player1"]
        setups = glob.glob("/var/lib/orvani-host/serial/ttyS*.setup")
        if names and len(setups) == 2:
            return daemon, "/dev/input/" + os.path.basename(names[0])[:-len(".name")]
        time.sleep(0.01)
    daemon.terminate()
    sys.exit("orvani_inputd did not start")


def start_floor(build, slaves):
    floor = subprocess.Popen([os.path.join(build, "bench", "inputd_reader_floor")] +
                             [os.ttyname(s) for s in slaves], stdout=subprocess.PIPE, text=True)
    if floor.stdout.readline().strip() != "ready":
        sys.exit("inputd_reader_floor did not start")
    return floor


def rounds(args, writer, daemon, floor):
    print("orvani_inputd against its floor, both halves at %.0f frames/s each, %d rounds of %.0f s "
          "(processor time per frame of either half)" % (args.rate, args.rounds, args.seconds))
    ratios = []
    for number in range(1, args.rounds + 1):
        start = {p.pid: (cpu_ns(p.pid), wake_ups(p.pid)) for p in (daemon, floor)}
        frames, elapsed = writer.stream(args.seconds)
        # The last frames are read within a millisecond or two.
        time.sleep(0.1)
        spent = {p.pid: (cpu_ns(p.pid) - start[p.pid][0], wake_ups(p.pid) - start[p.pid][1])
                 for p in (daemon, floor)}
        per_frame = {pid: ns / 1000.0 / (2 * frames) for pid, (ns, _) in spent.items()}
        ratio = per_frame[daemon.pid] / per_frame[floor.pid] if per_frame[floor.pid] else float("nan")
        ratios.append(ratio)
        print("  round %d: daemon %.1f us (%.3f %% of a core, %.2f wake-ups), floor %.1f us (%.3f %%, %.2f), "
              "ratio %.2f, load %s" % (
                  number, per_frame[daemon.pid], 100.0 * spent[daemon.pid][0] / (elapsed * 1e9),
                  spent[daemon.pid][1] / (2.0 * frames), per_frame[floor.pid],
                  100.0 * spent[floor.pid][0] / (elapsed * 1e9), spent[floor.pid][1] / (2.0 * frames),
                  ratio, open("/proc/loadavg").read().split()[0]))
    print("  ratio daemon / floor: median %.2f, %.2f-%.2f" % (percentile(ratios, 50), min(ratios), max(ratios)))


def latency(args, writer, fifo):
    reader = os.open(fifo, os.O_RDONLY)
    sent = {}          # (axis, value) -> (time the frame that gives it was written, frame number)
    latencies = []
    matched = set()
    lock = threading.Lock()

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
                with lock:
                    at = sent.get((code, value))
                    if at and at[1] not in matched:
                        matched.add(at[1])
                        latencies.append(now - at[0])

    def note(x, y, number):
        now = time.monotonic()
        with lock:
            sent[(ABS_RX, -scale(x, *CAL))] = (now, number)
            sent[(ABS_RY, -scale(y, *CAL))] = (now, number)

    threading.Thread(target=read_pad, daemon=True).start()
    writer.on_frame = note
    frames, elapsed = writer.stream(args.latency_seconds)
    writer.on_frame = None
    time.sleep(0.2)
    ms = [v * 1000 for v in latencies]
    print("latency, the pad's FIFO read, %.0f s" % elapsed)
    print("  right-half frames written:  %d" % frames)
    print("  frames seen as pad events:  %d (%.1f %%)" % (len(latencies), 100.0 * len(latencies) / frames))
    if ms:
        print("  latency frame -> event (ms): mean %.2f  median %.2f  p95 %.2f  p99 %.2f  max %.2f" % (
            sum(ms) / len(ms), percentile(ms, 50), percentile(ms, 95), percentile(ms, 99), max(ms)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=10, help="length of a round")
    parser.add_argument("--latency-seconds", type=float, default=5)
    # Frames a second of each half: 60 is the console's rate; faster halves
    # find a frame waiting after every pause.
    parser.add_argument("--rate", type=float, default=60)
    # Both halves' frames at once: the worst case for the pad's writes,
    # which take turns.
    parser.add_argument("--in-step", action="store_true")
    parser.add_argument("--build", default=os.environ.get("ORVANI_BUILD_DIR") or
                        os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build"))
    args = parser.parse_args()
    if not os.environ.get("ORVANI_SANDBOX"):
        sys.exit("run it in the sandbox: tools/sandbox/run -- python3 \"$PWD/bench/inputd_latency.py\"")

    daemon_ports = [open_port("/dev/ttyS3"), open_port("/dev/ttyS4")]
    floor_ports = [open_port(), open_port()]
    daemon, fifo = start_daemon(args.build)
    floor = start_floor(args.build, [slave for _, slave in floor_ports])
    try:
        time.sleep(1.5)
        idle_start, idle_cpu = time.monotonic(), cpu_ns(daemon.pid)
        time.sleep(3)
        idle_share = (cpu_ns(daemon.pid) - idle_cpu) / ((time.monotonic() - idle_start) * 1e9)
        writer = Writer([m for m, _ in daemon_ports], [m for m, _ in floor_ports], args.rate, args.in_step)
        rounds(args, writer, daemon, floor)
        print("  daemon idle: %.3f %% of a core" % (100 * idle_share))
        latency(args, writer, fifo)
    finally:
        for program in (daemon, floor):
            program.terminate()
            program.wait()


if __name__ == "__main__":
    main()
