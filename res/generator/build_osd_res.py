#!/usr/bin/env python3
"""Builds the overlay daemon's built-in resources into a folder (its working
folder on the console, /usr/orvani/osd): the toast backgrounds and icons, the
quick menu's background, widget blocks and slider bars, in the look of the
menu's built-in theme, and the font.

    build_osd_res.py OUTPUT_DIR
"""
import math
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from PIL import Image  # noqa: E402

from skin import ACCENT, ACCENT_BLUE, S, Canvas, accent_panel, gradient, rounded_mask  # noqa: E402

WHITE = (255, 255, 255, 255)
PANEL = (16, 20, 32, 225)
RIM = (255, 255, 255, 60)
RED = (255, 92, 92, 255)
AMBER = (255, 190, 70, 255)
GREEN = ACCENT + (255,)
BLUE = ACCENT_BLUE + (255,)
GREY = (170, 178, 192, 255)
FONTS = ["/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"]

# Widths of the four toast size classes; the first is the toast's default box.
TOAST_WIDTHS = [300, 400, 520, 640]
TOAST_HEIGHT = 80
ICON = 48
CELL = 140


def toast_background(path, w, h):
    c = Canvas(w, h)
    c.d.rounded_rectangle(c.box(1, 1, w - 1, h - 1), 18 * S, fill=PANEL, outline=RIM, width=2 * S)
    c.save(path)


def icon(path, draw):
    c = Canvas(ICON, ICON)
    draw(c)
    c.save(path)


def disc(c, colour):
    c.d.ellipse(c.box(3, 3, 45, 45), fill=colour)


def info(c):
    disc(c, BLUE)
    c.d.ellipse(c.box(21, 11, 27, 17), fill=WHITE)
    c.d.rounded_rectangle(c.box(21, 20, 27, 37), 2 * S, fill=WHITE)


def fail(c):
    disc(c, RED)
    c.d.line([(15 * S, 15 * S), (33 * S, 33 * S)], fill=WHITE, width=5 * S)
    c.d.line([(15 * S, 33 * S), (33 * S, 15 * S)], fill=WHITE, width=5 * S)


def alert(c):
    c.d.polygon([(24 * S, 4 * S), (45 * S, 43 * S), (3 * S, 43 * S)], fill=AMBER)
    c.d.rounded_rectangle(c.box(21, 16, 27, 32), 2 * S, fill=(20, 20, 20, 255))
    c.d.ellipse(c.box(21, 35, 27, 41), fill=(20, 20, 20, 255))


def success(c):
    disc(c, GREEN)
    c.d.line([(13 * S, 25 * S), (21 * S, 33 * S), (35 * S, 16 * S)], fill=(10, 30, 20, 255), width=5 * S,
             joint="curve")


def volume(c):
    c.d.polygon([(x * S, y * S) for x, y in [(5, 18), (14, 18), (25, 8), (25, 40), (14, 30), (5, 30)]], fill=WHITE)
    for r in (8, 15):
        c.d.arc(c.box(24 - r, 24 - r, 24 + r + 6, 24 + r), -50, 50, fill=WHITE, width=3 * S)


def backlight(c):
    c.d.ellipse(c.box(15, 15, 33, 33), fill=AMBER)
    for i in range(8):
        a = i * math.pi / 4
        c.d.line([((24 + 13 * math.cos(a)) * S, (24 + 13 * math.sin(a)) * S),
                  ((24 + 20 * math.cos(a)) * S, (24 + 20 * math.sin(a)) * S)], fill=AMBER, width=3 * S)


def battery(fill, level):
    def draw(c):
        c.d.rounded_rectangle(c.box(4, 14, 40, 34), 4 * S, outline=WHITE, width=3 * S)
        c.d.rectangle(c.box(40, 19, 45, 29), fill=WHITE)
        c.d.rectangle(c.box(9, 19, 9 + 26 * level, 29), fill=fill)
    return draw


def charger_on(c):
    pts = [(27, 3), (10, 27), (22, 27), (18, 45), (38, 19), (26, 19), (31, 3)]
    c.d.polygon([(x * S, y * S) for x, y in pts], fill=GREEN)


def charger_off(c):
    c.d.rounded_rectangle(c.box(12, 14, 36, 32), 5 * S, fill=GREY)
    c.d.rectangle(c.box(17, 5, 21, 14), fill=GREY)
    c.d.rectangle(c.box(27, 5, 31, 14), fill=GREY)
    c.d.rectangle(c.box(22, 32, 26, 44), fill=GREY)
    c.d.line([(6 * S, 42 * S), (42 * S, 6 * S)], fill=RED, width=4 * S)


ICONS = {
    "icon_info.png": info, "icon_fail.png": fail, "icon_alert.png": alert, "icon_success.png": success,
    "icon_volume.png": volume, "icon_backlight.png": backlight, "icon_battery_low.png": battery(RED, 0.2),
    "icon_charger_on.png": charger_on, "icon_charger_off.png": charger_off,
}


def menu_background(path):
    """The quick menu's backdrop: the program in front shows dimmed through it."""
    img = gradient(1280, 720, (10, 14, 24, 200), (4, 6, 12, 235))
    img.save(path)


def block(path, w, h, selected):
    if selected:
        c = Canvas(w, h)
        c.d.rounded_rectangle(c.box(1, 1, w - 1, h - 1), 16 * S, outline=GREEN, width=4 * S)
        c.save(path)
    else:
        c = Canvas(w, h)
        c.d.rounded_rectangle(c.box(1, 1, w - 1, h - 1), 16 * S, fill=(40, 48, 68, 230), outline=RIM,
                              width=2 * S)
        c.save(path)


def bar(path, fill, selected):
    w, h = 400, 30
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    if fill:
        grad = gradient(w, h, ACCENT, ACCENT_BLUE, horizontal=True) if selected else \
            gradient(w, h, (150, 160, 180), (200, 208, 222), horizontal=True)
        out.paste(grad, (0, 0), rounded_mask(w, h, 15))
    else:
        c = Canvas(w, h)
        c.d.rounded_rectangle(c.box(1, 1, w - 1, h - 1), 15 * S, fill=(8, 10, 16, 220),
                              outline=GREEN if selected else RIM, width=2 * S)
        out = c.img.resize((w, h), Image.LANCZOS)
    out.save(path)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for i, w in enumerate(TOAST_WIDTHS):
        toast_background(os.path.join(out, "bg_msg_w%d.png" % (i + 1)), w, TOAST_HEIGHT)
    for name, draw in ICONS.items():
        icon(os.path.join(out, name), draw)
    menu_background(os.path.join(out, "bg.png"))
    for cols in range(1, 5):
        for rows in (1, 2):
            w, h = cols * CELL - 20, rows * CELL - 20
            block(os.path.join(out, "block%dx%d.png" % (cols, rows)), w, h, False)
            block(os.path.join(out, "block%dx%d_sel.png" % (cols, rows)), w, h, True)
    bar(os.path.join(out, "progress_bg.png"), False, False)
    bar(os.path.join(out, "progress_bg_sel.png"), False, True)
    bar(os.path.join(out, "progress_fg.png"), True, False)
    bar(os.path.join(out, "progress_fg_sel.png"), True, True)
    source = next((f for f in FONTS if os.path.exists(f)), None)
    if source is None:
        sys.exit("no font for the overlay: install fonts-wqy-microhei")
    target = os.path.join(out, "regular.ttf")
    if not os.path.exists(target) or os.path.getsize(target) != os.path.getsize(source):
        shutil.copyfile(source, target)


if __name__ == "__main__":
    main()
