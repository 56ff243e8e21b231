#!/usr/bin/env python3
"""From keywatchd's quick-menu combination to the quick menu's first frame in
orvani_osdd's layer buffer, and to the first frame a user sees.

    bench/osdd_quick_menu_latency.py [--build DIR] [--runs N]

Runs keywatchd and orvani_osdd inside the sandbox (it re-runs itself through
tools/sandbox/run) on a FIFO gamepad, presses MENU+SELECT and times from the
write of the last release to the first pixel of the quick menu in the
portrait layer buffer of /dev/fb0, and to the first fade step that shows the
layer with an alpha above 0 (the display stand-in's request log); then hides
it and repeats. The overlay's frame floor (a copy and a rotation of one full
frame) is measured in the same run."""
import argparse
import os
import struct
import subprocess
import sys
import time

from sandboxed_daemon import SOURCE, drain_system_log, rerun_in_sandbox

LAYER = 7372800  # region 0: the quick menu's layer buffer
DISP_LOG = "/var/lib/orvani-host/disp.log"


def event(type_, code, value):
    return struct.pack("<qqHHi", 0, 0, type_, code, value)


def key(fd, code, value):
    os.write(fd, event(1, code, value) + event(0, 0, 0))


def layer_pixel(fb):
    # The landscape backdrop's top-left corner: portrait pixel (0, 1279).
    fb.seek(LAYER + (1279 * 720) * 4)
    return fb.read(4)


def shown_with_alpha(log, start_at):
    """Whether the display log holds, past start_at, a request that shows the
    quick menu's layer (channel 2) with an alpha above 0."""
    log.seek(start_at)
    for line in log.read().decode(errors="replace").splitlines():
        if line.startswith("layer_set channel=2 ") and "enable=1" in line:
            alpha = next((f.split("=", 1)[1] for f in line.split() if f.startswith("alpha_value=")), "0")
            if int(alpha) > 0:
                return True
    return False


def percentiles(times):
    times = sorted(times)
    return "median %.1f ms, best %.1f ms, worst %.1f ms" % (times[len(times) // 2], times[0], times[-1])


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
    times, seen = [], []
    with open("/dev/fb0", "rb", buffering=0) as fb, open(DISP_LOG, "ab+", buffering=0) as log:
        for _ in range(runs):
            with open("/dev/fb0", "r+b") as clear:
                clear.seek(LAYER)
                clear.write(bytes(720 * 1280 * 4))
            key(pad, 316, 1)
            key(pad, 314, 1)
            key(pad, 314, 0)
            time.sleep(0.03)
            log.seek(0, os.SEEK_END)
            log_at = log.tell()
            start = time.monotonic()
            key(pad, 316, 0)
            deadline = start + 2
            pixel = visible = None
            while (pixel is None or visible is None) and time.monotonic() < deadline:
                now = time.monotonic()
                if pixel is None and layer_pixel(fb) != b"\0\0\0\0":
                    pixel = now
                if visible is None and shown_with_alpha(log, log_at):
                    visible = now
                time.sleep(0.0005)
            times.append(((pixel or time.monotonic()) - start) * 1000)
            seen.append(((visible or time.monotonic()) - start) * 1000)
            if os.environ.get("BENCH_DEBUG"):
                print(os.listdir("/tmp"), os.listdir("/tmp/orvani_osd"), layer_pixel(fb))
            time.sleep(0.4)
            open("/tmp/hide_osdd", "w").close()
            time.sleep(0.6)
    kw.terminate()
    osd.terminate()
    kw.wait()
    osd.wait()
    print("quick menu: combination released -> first frame in the layer buffer, %d runs" % runs)
    print("  " + percentiles(times))
    print("quick menu: combination released -> first fade step with an alpha above 0 (what a user sees first)")
    print("  " + percentiles(seen))
    sys.stdout.flush()
    subprocess.run([os.path.join(build, "bench", "osdd_frame_floor")], check=False)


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
