"""Skin images of the settings pages, in the look of skin.py: the arrows
and the text field of a value row (arrows at 745 and 1173 pixels into the
1260-pixel row, the field behind them), the on and off switch drawn at
1150, the tick of the theme chooser, and the stick calibration's pad (the
stick's travel, 300 pixels across) and the spot that shows the stick in it."""
import os

from skin import ACCENT, ACCENT_BLUE, S, SOFT, Canvas, accent_panel, rounded_panel


def arrow(path, pointing_left, colour):
    n = 40
    c = Canvas(n, n)
    tip, back = (12, 28) if pointing_left else (28, 12)
    c.d.line([(back * S, 10 * S), (tip * S, 20 * S), (back * S, 30 * S)], fill=colour, width=5 * S, joint="curve")
    c.save(path)


def text_field(path):
    rounded_panel(488, 64, 22, (0, 0, 0, 120), ACCENT + (170,)).save(path)


def switch(path, on):
    w, h = 88, 44
    if on:
        track = accent_panel(w, h, h // 2, glow=False)
        c = Canvas(w, h)
        c.img.paste(track.resize((w * S, h * S)), (0, 0))
    else:
        c = rounded_panel(w, h, h // 2, (255, 255, 255, 34), (255, 255, 255, 70))
    knob_x = w - h + 4 if on else 4
    c.d.ellipse(c.box(knob_x, 4, knob_x + h - 8, h - 4), fill=(255, 255, 255, 255) if on else SOFT + (255,))
    c.save(path)


def tick(path):
    n = 40
    c = Canvas(n, n)
    c.d.ellipse(c.box(2, 2, n - 2, n - 2), fill=ACCENT_BLUE + (255,))
    c.d.line([(11 * S, 21 * S), (18 * S, 28 * S), (30 * S, 13 * S)], fill=(255, 255, 255, 255), width=4 * S,
             joint="curve")
    c.save(path)


def joypad_pad(path):
    n = 300
    c = Canvas(n, n)
    c.d.ellipse(c.box(4, 4, n - 4, n - 4), fill=(255, 255, 255, 22), outline=(255, 255, 255, 90), width=3 * S)
    c.d.ellipse(c.box(n // 2 - 60, n // 2 - 60, n // 2 + 60, n // 2 + 60), outline=(255, 255, 255, 45), width=2 * S)
    for a, b in (((n // 2, 24), (n // 2, n - 24)), ((24, n // 2), (n - 24, n // 2))):
        c.d.line([(a[0] * S, a[1] * S), (b[0] * S, b[1] * S)], fill=(255, 255, 255, 40), width=2 * S)
    c.save(path)


def joypad_spot(path):
    n = 64
    c = Canvas(n, n)
    c.d.ellipse(c.box(2, 2, n - 2, n - 2), fill=ACCENT + (230,), outline=(255, 255, 255, 255), width=3 * S)
    c.save(path)


def draw_all(out):
    arrow(os.path.join(out, "ic-left-arrow-n.png"), True, SOFT + (150,))
    arrow(os.path.join(out, "ic-left-arrow-a.png"), True, ACCENT + (255,))
    arrow(os.path.join(out, "ic-right-arrow-n.png"), False, SOFT + (150,))
    arrow(os.path.join(out, "ic-right-arrow-a.png"), False, ACCENT + (255,))
    text_field(os.path.join(out, "bg-setting-textfield.png"))
    switch(os.path.join(out, "sw-on.png"), True)
    switch(os.path.join(out, "sw-off.png"), False)
    tick(os.path.join(out, "tick-focused.png"))
    joypad_pad(os.path.join(out, "joypad-pad.png"))
    joypad_spot(os.path.join(out, "joypad-spot.png"))
