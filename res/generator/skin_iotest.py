"""Skin images of the key test: the console's face with an outline of each
key at its place, and one lit image per key drawn over it while pressed."""
import os

from skin import ACCENT, S, SOFT, Canvas, accent_panel
from skin_ui import pill_tip

# Name, x, y, width, height: where the key test draws each key.
KEYS = [
    ("A", 974, 381, 39, 39), ("B", 942, 413, 39, 39), ("X", 942, 349, 39, 39), ("Y", 910, 381, 39, 39),
    ("up", 301, 363, 24, 30), ("down", 301, 409, 24, 30), ("left", 275, 389, 30, 24),
    ("right", 321, 389, 30, 24), ("start", 947, 560, 38, 38), ("select", 904, 560, 38, 38),
    ("menu", 333, 560, 38, 38), ("L", 256, 203, 116, 24), ("R", 907, 203, 116, 24), ("L2", 271, 157, 103, 39),
    ("R2", 906, 157, 103, 39), ("power", 464, 198, 44, 24), ("add", 768, 198, 51, 24),
    ("minus", 719, 198, 51, 24),
]
ROUND = {"A", "B", "X", "Y", "start", "select", "menu"}


def face(path):
    c = Canvas(1280, 720)
    # The body of the console and its screen between the two halves.
    c.d.rounded_rectangle(c.box(200, 150, 1080, 640), 90 * S, outline=SOFT + (90,), width=3 * S)
    c.d.rounded_rectangle(c.box(420, 250, 860, 520), 18 * S, outline=SOFT + (60,), width=2 * S)
    for name, x, y, w, h in KEYS:
        box = c.box(x, y, x + w, y + h)
        if name in ROUND:
            c.d.ellipse(box, outline=SOFT + (150,), width=2 * S)
        else:
            c.d.rounded_rectangle(box, min(w, h) // 3 * S, outline=SOFT + (150,), width=2 * S)
    c.save(path)


def lit(path, name, w, h):
    if name in ROUND:
        c = Canvas(w, h)
        c.d.ellipse(c.box(0, 0, w, h), fill=ACCENT + (255,))
        c.save(path)
    else:
        accent_panel(w, h, max(2, min(w, h) // 3), glow=False).save(path)


def draw_all(out):
    pill_tip(os.path.join(out, "tips-START.png"), "START")
    face(os.path.join(out, "bg-iotesting.png"))
    for name, _x, _y, w, h in KEYS:
        lit(os.path.join(out, "iotesting-key-%s.png" % name), name, w, h)
    lit(os.path.join(out, "iotesting-key-fn.png"), "fn", 60, 26)
    lit(os.path.join(out, "iotesting-key-joystick.png"), "A", 60, 60)
    c = Canvas(80, 40)
    for i in range(3):
        c.d.arc(c.box(10 + i * 8, 4 + i * 4, 70 - i * 8, 36 - i * 4), 200, 340, fill=ACCENT + (255,), width=3 * S)
    c.save(os.path.join(out, "ic-vibration.png"))
