"""Skin images of the Wi-Fi page, in the look of skin.py: the signal of a
network row in three strengths (one, two and three arcs lit), the lock of a
protected network and the tick of the connected one, each 40 pixels high to
sit in the 96-pixel row."""
import os

from skin import ACCENT, S, SOFT, Canvas, accent_panel, rounded_panel

LIT = SOFT + (255,)
UNLIT = (255, 255, 255, 55)


def signal(path, bars):
    c = Canvas(44, 40)
    d = c.d
    d.ellipse(c.box(18.5, 29, 25.5, 36), fill=LIT)
    for i, r in enumerate((10, 17, 24)):
        colour = LIT if i < bars else UNLIT
        d.arc([(22 - r) * S, (33 - r) * S, (22 + r) * S, (33 + r) * S], 225, 315, fill=colour, width=4 * S)
    c.save(path)


def lock(path):
    c = Canvas(32, 40)
    d = c.d
    d.arc(c.box(8, 4, 24, 24), 180, 360, fill=LIT, width=4 * S)
    d.line([(8 * S, 14 * S), (8 * S, 20 * S)], fill=LIT, width=4 * S)
    d.line([(24 * S, 14 * S), (24 * S, 20 * S)], fill=LIT, width=4 * S)
    d.rounded_rectangle(c.box(3, 18, 29, 38), 4 * S, fill=LIT)
    d.ellipse(c.box(13.5, 24, 18.5, 29), fill=(20, 26, 40, 255))
    c.save(path)


def connected(path):
    c = Canvas(40, 40)
    d = c.d
    d.ellipse(c.box(2, 2, 38, 38), fill=ACCENT + (255,))
    d.line([(11 * S, 21 * S), (18 * S, 28 * S), (30 * S, 13 * S)], fill=(12, 16, 26, 255), width=4 * S,
           joint="curve")
    c.save(path)


def progress_bars(out):
    """The store's download bar: its track and the full bar drawn cut to the
    percent over it, 180 x 30 beside the 152-pixel button."""
    rounded_panel(180, 30, 15, (255, 255, 255, 22), (255, 255, 255, 60)).save(os.path.join(out, "bg-progress.png"))
    accent_panel(180, 30, 15, glow=False).save(os.path.join(out, "progress-Full.png"))


def draw_all(out):
    progress_bars(out)
    for bars in (1, 2, 3):
        signal(os.path.join(out, "ic-setting-wifi-%02d.png" % bars), bars)
    lock(os.path.join(out, "wifi-locked.png"))
    connected(os.path.join(out, "wifi-connected.png"))
