#!/usr/bin/env python3
"""From keywatchd's quick-menu combination to the quick menu's first frame in
orvani_osdd's layer buffer.

    bench/osdd_quick_menu_latency.py [--build DIR] [--runs N]

Runs keywatchd and orvani_osdd inside the sandbox (it re-runs itself through
tools/sandbox/run) on a FIFO gamepad, presses MENU+SELECT and times from the
write of the last release to the first pixel of the quick menu in the
portrait layer buffer of /dev/fb0; then hides it and repeats."""
import argparse
import os
import struct
import subprocess
import time

from sandboxed_daemon import SOURCE, drain_system_log, rerun_in_sandbox

LAYER = 7372800  # region 0: the quick menu's layer buffer


def event(type_, code, value):
    return struct.pack("<qqHHi", 0, 0, type_, code, value)


def key(fd, code, value):
    os.write(fd, event(1, code, value) + event(0, 0, 0))


def layer_pixel(fb):
    # The landscape backdrop's top-left corner: portrait pixel (0, 1279).
    fb.seek(LAYER + (1279 * 720) * 4)
    return fb.read(4)


def measure(build, runs):
    drain_system_log()
    os.makedirs("/tmp/orvani_osd", exist_ok=True)
    with open("/tmp/orvani_osd/hotkeyshow", "w") as f:
        f.write("MENU+SELECT")
    with open("/mnt/UDISK/system.json", "w") as f:
        f.write('{"vol": 10, "brightness": 5, "dimtime": 300}')
    os.mkfifo("/dev/input/event0")
    pad = os.open("/dev/input/event0", os.O_RDWR)
    kw = subprocess.Popen([os.path.join(build, "keywatchd", "keywatchd")], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    osd = subprocess.Popen([os.path.join(build, "osdd", "orvani_osdd")], cwd=os.path.join(build, "osd"),
                           stdout=subprocess.DEVNULL)
    time.sleep(2.5)  # both up, keywatchd has read the combination file
    times = []
    with open("/dev/fb0", "rb", buffering=0) as fb:
        for _ in range(runs):
            with open("/dev/fb0", "r+b") as clear:
                clear.seek(LAYER)
                clear.write(bytes(720 * 1280 * 4))
            key(pad, 316, 1)
            key(pad, 314, 1)
            key(pad, 314, 0)
            time.sleep(0.03)
            start = time.monotonic()
            key(pad, 316, 0)
            deadline = start + 2
            while layer_pixel(fb) == b"\0\0\0\0" and time.monotonic() < deadline:
                time.sleep(0.0005)
            times.append((time.monotonic() - start) * 1000)
            if os.environ.get("BENCH_DEBUG"):
                print(os.listdir("/tmp"), os.listdir("/tmp/orvani_osd"), layer_pixel(fb))
            time.sleep(0.4)
            open("/tmp/hide_osdd", "w").close()
            time.sleep(0.6)
    kw.terminate()
    osd.terminate()
    kw.wait()
    osd.wait()
    times.sort()
    print("quick menu: combination released -> first frame in the layer buffer, %d runs" % runs)
    print("  median %.1f ms, best %.1f ms, worst %.1f ms" % (times[len(times) // 2], times[0], times[-1]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"))
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    rerun_in_sandbox(__file__, ["--build", build, "--runs", str(args.runs)])
    measure(build, args.runs)


if __name__ == "__main__":
    main()
