"""Helpers for the music widget's tests: a package folder with a skin of
plain colours (so that a pixel tells which image lies there), the canvas
mapped read-only as the overlay maps it, and the overlay's end of the
command FIFO."""
import json
import mmap
import os
import shutil
import struct
import time
import zlib

from orvani_sandbox import BUILD_DIR, SOURCE_DIR, wait_for, write

PACKAGE = "/usr/orvani/osd/widgets/app_music"
CANVAS = "/tmp/orvani_music/vfb_osd"
COMMAND_FIFO = "/tmp/orvani_music/widget_cmd"
THEME_FILE = "/tmp/orvani_music/theme_file"
FONT = "/usr/orvani/res/full.ttf"
WIDTH, HEIGHT = 540, 260

# Each image of the skin is one plain colour.
SKIN = {
    "block4x2.png": ((540, 260), (20, 20, 60)),
    "block-music-visual.png": ((480, 90), (200, 0, 200)),
    "widget-cover-default.png": ((90, 90), (0, 128, 128)),
    "progress-bg-f.png": ((460, 12), (120, 120, 0)),
    "progress-bg-n.png": ((460, 12), (60, 60, 60)),
    "progress-slider-left-f.png": ((10, 12), (0, 255, 255)),
    "progress-slider-left-n.png": ((10, 12), (0, 0, 255)),
    "progress-slider-middle-f.png": ((10, 12), (150, 255, 150)),
    "progress-slider-middle-n.png": ((10, 12), (0, 200, 0)),
    "progress-slider-right-f.png": ((10, 12), (255, 150, 150)),
    "progress-slider-right-n.png": ((10, 12), (255, 0, 0)),
    "btn-prev-f.png": ((60, 60), (255, 255, 0)),
    "btn-prev-n.png": ((60, 60), (100, 100, 0)),
    "btn-previous-disabled.png": ((60, 60), (50, 50, 50)),
    "btn-play-f.png": ((60, 60), (255, 128, 0)),
    "btn-play-n.png": ((60, 60), (128, 64, 0)),
    "btn-play-disabled.png": ((60, 60), (52, 52, 52)),
    "btn-pause-f.png": ((60, 60), (255, 0, 128)),
    "btn-pause-n.png": ((60, 60), (128, 0, 64)),
    "ic-next-f.png": ((60, 60), (0, 255, 128)),
    "ic-next-n.png": ((60, 60), (0, 128, 64)),
    "btn-next-disabled.png": ((60, 60), (54, 54, 54)),
}
DEFAULT_PICTURE = (10, 90, 10)


def save_png(path, size, rgba):
    """A PNG of one colour (8-bit RGBA, or RGB for a colour of three)."""
    width, height = size
    kind = 6 if len(rgba) == 4 else 2
    row = b"\0" + bytes(rgba) * width
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, kind, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def colour(name):
    return SKIN[name][1]


def package_config():
    with open(os.path.join(SOURCE_DIR, "melodyd/widget_package/config.json")) as f:
        return json.load(f)


def lay_package(config=None, skin=True):
    """The widget's package with the plain skin and the given configuration
    (the shipped one by default), and the font the widget writes with."""
    shutil.rmtree(PACKAGE, ignore_errors=True)
    os.makedirs(PACKAGE + "/skin")
    write(PACKAGE + "/config.json", json.dumps(package_config() if config is None else config))
    if skin:
        for name, (size, rgb) in SKIN.items():
            save_png(PACKAGE + "/skin/" + name, size, rgb + (255,))
        save_png(PACKAGE + "/music_default.png", (WIDTH, HEIGHT), DEFAULT_PICTURE + (255,))
    os.makedirs(os.path.dirname(FONT), exist_ok=True)
    if not os.path.lexists(FONT):
        built = os.path.join(BUILD_DIR, "res/full.ttf")
        os.symlink(built if os.path.exists(built) else "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                   FONT)


class Canvas:
    """The canvas file mapped shared and read-only, as the overlay does."""

    def __init__(self, path=CANVAS, width=WIDTH, height=HEIGHT):
        self.width, self.height = width, height
        fd = os.open(path, os.O_RDONLY)
        try:
            self.map = mmap.mmap(fd, width * height * 4, mmap.MAP_SHARED, mmap.PROT_READ)
        finally:
            os.close(fd)

    def pixel(self, x, y):
        """(red, green, blue, alpha) of the ARGB word at (x, y)."""
        at = (y * self.width + x) * 4
        b, g, r, a = self.map[at:at + 4]
        return (r, g, b, a)

    def rgb(self, x, y):
        return self.pixel(x, y)[:3]

    def snapshot(self):
        return bytes(self.map)

    def wait_rgb(self, x, y, rgb, timeout=3.0):
        """Waits for the pixel, then for the frame being copied in to be
        whole (melodyd writes the canvas while it is read, as the overlay
        reads it)."""
        if not wait_for(lambda: self.rgb(x, y) == tuple(rgb), timeout):
            return False
        self.settle()
        return self.rgb(x, y) == tuple(rgb)

    def settle(self, timeout=2.0):
        """The canvas once two looks a frame apart find the same picture."""
        last = self.snapshot()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = self.snapshot()
            if now == last:
                return now
            last = now
        return last

    def row(self, y, x0, x1):
        return [self.rgb(x, y) for x in range(x0, x1)]

    def close(self):
        self.map.close()


class Overlay:
    """The overlay's end of the command FIFO: one word per write."""

    def __init__(self, path=COMMAND_FIFO):
        self.fd = os.open(path, os.O_WRONLY | os.O_NONBLOCK)

    def send(self, *words):
        for word in words:
            os.write(self.fd, (word + "\n").encode())
            # One word per read, as the overlay's key presses come.
            time.sleep(0.15)

    def send_raw(self, data):
        os.write(self.fd, data)
        time.sleep(0.15)

    def close(self):
        os.close(self.fd)


def write_status(filename, state="playing", position=0, duration=100, title="Title", artist="Artist"):
    """The player's status file, replaced whole as the player replaces it."""
    tmp = "/tmp/orvani_music/status.tmp"
    write(tmp, json.dumps({"filename": filename, "status": state, "duration": duration, "position": position,
                           "title": title, "artist": artist}))
    os.rename(tmp, "/tmp/orvani_music/status")
