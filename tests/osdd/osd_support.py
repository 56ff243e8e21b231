"""Drives the real orvani_osdd inside the sandbox: its frame buffer is the
sandbox's /dev/fb0 file, read back through tools/osdd-png; its layer requests
are in the display stand-in's log; its log comes from a /dev/log socket of
the test's own."""
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "keywatchd"))
from kw_support import system_log  # noqa: E402
from orvani_sandbox import (BUILD_DIR, HOST_STATE, Daemon, disp_requests, program, require_sandbox,  # noqa: E402
                            wait_for, write)

import png_io  # noqa: E402

TOAST = "/tmp/orvani_osd/osd_toast_msg"
THEME_FILE = "/tmp/orvani_osd/theme_file"
SUSPEND = "/tmp/system_suspend"
RES_DIR = os.path.join(BUILD_DIR, "osd")


def post_raw(data, path=TOAST):
    """Puts a toast file into place whole, as the writers do."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".part"
    with open(tmp, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())
    os.rename(tmp, path)


def post(**toast):
    post_raw(json.dumps(toast))


REGION_BASE, REGION_SIZE = 7372800, 4194304


class LayerBuffer:
    """A portrait layer buffer read from the frame buffer, addressed in the
    landscape screen's coordinates (the inverse of the 270-degree copy)."""

    def __init__(self, region):
        with open("/dev/fb0", "rb") as fb:
            fb.seek(REGION_BASE + region * REGION_SIZE)
            self.data = fb.read(720 * 1280 * 4)

    def getpixel(self, xy):
        x, y = xy
        i = ((1279 - x) * 720 + y) * 4
        b, g, r, a = self.data[i:i + 4]
        return (r, g, b, a)

    def empty(self):
        return self.data.count(0) == len(self.data)


def layer(name="toast"):
    return LayerBuffer(1 if name == "toast" else 0)


def layer_png(name="toast", path="/tmp/layer.png", over=None):
    """The layer (or the composed screen) through the PNG tool."""
    import subprocess
    args = [program("osdd-png")]
    args += ["--over", over] if over else ["--layer", name]
    subprocess.run(args + [path], check=True)
    return png_io.read(path)


def reset():
    for path in ("/tmp/orvani_osd", "/tmp/orvani_inputd"):
        shutil.rmtree(path, ignore_errors=True)
    for name in ("/tmp/system_suspend", "/tmp/show_osdd", "/tmp/hide_osdd"):
        if os.path.exists(name):
            os.unlink(name)
    for name in os.listdir(HOST_STATE):
        if name == "disp.log" or name.startswith("disp_layer_"):
            os.unlink(os.path.join(HOST_STATE, name))
    with open("/dev/fb0", "r+b") as fb:
        fb.seek(7372800)
        fb.write(bytes(4 * 4194304))


class Osdd:
    """The daemon started in its resource folder, as the start script runs it."""

    def __init__(self, cwd=RES_DIR):
        require_sandbox()
        self.log = system_log()
        self.daemon = Daemon([program("orvani_osdd")], cwd=cwd)
        self.pid = self.daemon.proc.pid
        if not self.wait_logged("osd run"):
            out = self.output()
            self.stop()
            raise AssertionError("orvani_osdd did not start:\n" + out)

    def logged(self, part):
        return self.log.lines(part, self.pid)

    def wait_logged(self, part, count=1, timeout=10.0):
        return wait_for(lambda: len(self.logged(part)) >= count, timeout)

    def alive(self):
        return self.daemon.proc.poll() is None

    def output(self):
        return self.daemon.output() + "\n--- log\n" + "\n".join(self.log.lines(pid=self.pid))

    def drawn(self, count):
        """Waits until the toast canvas was drawn count times in all."""
        return self.wait_logged("osd_msg_update", count)

    def drawn_and_copied(self, count):
        """Waits until the toast canvas was drawn count times and the pass
        that drew it went on to time the toasts, so the copy into the layer
        buffer is complete."""
        def done():
            lines = self.log.lines(pid=self.pid)
            updates = [i for i, line in enumerate(lines) if "osd_msg_update" in line]
            return len(updates) >= count and any("timeout[" in line for line in lines[updates[count - 1]:])
        return wait_for(done, 5)

    def post_and_wait(self, **toast):
        before = len(self.logged("osd_msg_update"))
        post(**toast)
        assert wait_for(lambda: not os.path.exists(TOAST), 3), "toast file not taken"
        assert self.drawn_and_copied(before + 1), self.output()

    def stop(self):
        return self.daemon.stop()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def layer_sets(channel):
    """The layer configurations written for one channel, as dicts."""
    out = []
    for line in disp_requests():
        if line.startswith("layer_set channel=%d " % channel):
            out.append(dict(f.split("=", 1) for f in line.split()[1:]))
    return out
