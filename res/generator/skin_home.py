"""The images of the home and tab windows and of the list popups: the tab
bar's shoulder-button tips and highlight pieces, the popup panels for two to
five rows and their focused row, and the Settings tab's icons."""
import math
import os

from skin import ACCENT, INK, S, SOFT, Canvas, accent_panel, glyph, rounded_panel
from skin_ui import font


def tip(path, letter):
    w, h = 46, 30
    c = rounded_panel(w, h, 9, (255, 255, 255, 26), (255, 255, 255, 120))
    f = font(19)
    box = c.d.textbbox((0, 0), letter, font=f)
    c.d.text(((w * S - (box[2] - box[0])) / 2 - box[0], (h * S - (box[3] - box[1])) / 2 - box[1]), letter,
             font=f, fill=SOFT + (255,))
    c.save(path)


def bar_pieces(out, kind, fill, rim):
    """Left cap, stretchable middle and right cap of the pill behind the
    current tab label."""
    h, cap = 39, 17
    whole = Canvas(cap * 2 + 8, h)
    whole.d.rounded_rectangle(whole.box(0, 0, cap * 2 + 8, h), (h // 2) * S, fill=fill,
                              outline=rim, width=2 * S if rim else 0)
    img = whole.img.resize((whole.w, whole.h))
    img.crop((0, 0, cap, h)).save(os.path.join(out, "main-nav-%s-left.png" % kind))
    img.crop((cap, 0, cap + 8, h)).save(os.path.join(out, "main-nav-%s-mid.png" % kind))
    img.crop((cap + 8, 0, cap * 2 + 8, h)).save(os.path.join(out, "main-nav-%s-right.png" % kind))


def popup_panels(out):
    # Centred on the screen around rows of 60 pixels at x 338.
    for name, rows in (("03", 2), ("04", 3), ("05", 4), ("06", 5)):
        rounded_panel(644, rows * 60 + 40, 26, (18, 24, 36, 244), (255, 255, 255, 40)).save(
            os.path.join(out, "bg-menu-%s.png" % name))
    accent_panel(564, 54, 14).save(os.path.join(out, "bg-menu-item.png"))


def setting_glyph(c, name, n, col):
    d = c.d
    P = lambda fx, fy: (fx * n * S, fy * n * S)  # noqa: E731
    B = lambda x0, y0, x1, y1: [P(x0, y0)[0], P(x0, y0)[1], P(x1, y1)[0], P(x1, y1)[1]]  # noqa: E731
    lw = max(2, int(n * 0.08)) * S
    if name == "display":
        d.rounded_rectangle(B(0.08, 0.16, 0.92, 0.7), int(0.06 * n * S), outline=col, width=lw)
        d.line([P(0.5, 0.7), P(0.5, 0.84)], fill=col, width=lw)
        d.line([P(0.3, 0.86), P(0.7, 0.86)], fill=col, width=lw)
    elif name == "volume":
        d.polygon([P(0.1, 0.38), P(0.28, 0.38), P(0.5, 0.18), P(0.5, 0.82), P(0.28, 0.62), P(0.1, 0.62)], fill=col)
        d.arc(B(0.42, 0.3, 0.72, 0.7), -50, 50, fill=col, width=lw)
        d.arc(B(0.4, 0.14, 0.9, 0.86), -50, 50, fill=col, width=lw)
    elif name == "wifi":
        for r in (0.42, 0.28):
            d.arc(B(0.5 - r, 0.72 - r, 0.5 + r, 0.72 + r), 220, 320, fill=col, width=lw)
        d.ellipse(B(0.43, 0.66, 0.57, 0.8), fill=col)
    elif name == "hotspot":
        d.ellipse(B(0.42, 0.42, 0.58, 0.58), fill=col)
        for r in (0.22, 0.38):
            d.arc(B(0.5 - r, 0.5 - r, 0.5 + r, 0.5 + r), 130, 230, fill=col, width=lw)
            d.arc(B(0.5 - r, 0.5 - r, 0.5 + r, 0.5 + r), -50, 50, fill=col, width=lw)
    elif name == "bluetooth":
        d.line([P(0.3, 0.3), P(0.7, 0.68), P(0.5, 0.86), P(0.5, 0.14), P(0.7, 0.32), P(0.3, 0.7)], fill=col,
               width=lw, joint="curve")
    elif name == "theme":
        d.ellipse(B(0.08, 0.1, 0.92, 0.9), outline=col, width=lw)
        for i in range(4):
            a = math.pi * (0.85 + i * 0.33)
            x, y = 0.5 + 0.26 * math.cos(a), 0.48 + 0.26 * math.sin(a)
            d.ellipse(B(x - 0.07, y - 0.07, x + 0.07, y + 0.07), fill=col)
    elif name == "homepage":
        d.polygon([P(0.5, 0.1), P(0.92, 0.48), P(0.8, 0.48), P(0.8, 0.88), P(0.2, 0.88), P(0.2, 0.48),
                   P(0.08, 0.48)], outline=col, width=lw)
        d.rectangle(B(0.42, 0.6, 0.58, 0.88), fill=col)
    elif name == "store":
        d.arc(B(0.32, 0.08, 0.68, 0.44), 180, 360, fill=col, width=lw)
        d.rounded_rectangle(B(0.14, 0.3, 0.86, 0.9), int(0.08 * n * S), outline=col, width=lw)
        d.line([P(0.36, 0.56), P(0.5, 0.7), P(0.64, 0.56)], fill=col, width=lw, joint="curve")
        d.line([P(0.5, 0.4), P(0.5, 0.7)], fill=col, width=lw)
    else:
        glyph(c, {"keymap": "pad", "system": "gear"}[name], 0, 0, n, col)


SETTINGS_ICONS = ("display", "volume", "wifi", "hotspot", "bluetooth", "theme", "keymap", "homepage", "system",
                  "store")


def settings_icons(out):
    n = 100
    for name in SETTINGS_ICONS:
        for suffix, col in (("", INK + (255,)), ("-n", SOFT + (255,))):
            c = Canvas(n, n)
            setting_glyph(c, name, n, col)
            c.save(os.path.join(out, "ic-%s%s.png" % (name, suffix)))


def draw_all(out):
    tip(os.path.join(out, "tips-L.png"), "L")
    tip(os.path.join(out, "tips-R.png"), "R")
    bar_pieces(out, "light", (255, 255, 255, 30), (255, 255, 255, 70))
    bar_pieces(out, "sel", ACCENT + (235,), None)
    popup_panels(out)
    settings_icons(out)

