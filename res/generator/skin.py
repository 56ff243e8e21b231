"""Draws the skin images of the built-in theme: one dark console look at
1280x720 with a teal accent. Everything is drawn at four times the size and
scaled down, which gives smooth edges without any image assets."""
import math
import os

from PIL import Image, ImageDraw, ImageFilter

S = 4  # supersampling factor

ACCENT = (54, 255, 160)
ACCENT_BLUE = (40, 170, 255)
INK = (12, 16, 26)          # icon colour on the bright focused cells
SOFT = (196, 206, 222)      # icon colour on the dark cells
BG_TOP = (24, 30, 46)
BG_BOTTOM = (7, 9, 15)


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * S, h * S), fill)
        self.d = ImageDraw.Draw(self.img)

    def box(self, x0, y0, x1, y1):
        return [x0 * S, y0 * S, x1 * S, y1 * S]

    def save(self, path):
        self.img.resize((self.w, self.h), Image.LANCZOS).save(path)


def lerp(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(len(a)))


def gradient(w, h, top, bottom, horizontal=False):
    # One row (or column) of colours stretched over the whole picture.
    n = w if horizontal else h
    strip = Image.new("RGBA", (n, 1) if horizontal else (1, n))
    for i in range(n):
        c = lerp(top, bottom, i / max(1, n - 1))
        strip.putpixel((i, 0) if horizontal else (0, i), c + (255,) if len(c) == 3 else c)
    return strip.resize((w, h), Image.BILINEAR)


def rounded_mask(w, h, r):
    m = Image.new("L", (w * S, h * S), 0)
    ImageDraw.Draw(m).rounded_rectangle([0, 0, w * S - 1, h * S - 1], r * S, fill=255)
    return m.resize((w, h), Image.LANCZOS)


def rounded_panel(w, h, r, fill, border=None, border_width=2):
    c = Canvas(w, h)
    c.d.rounded_rectangle(c.box(1, 1, w - 1, h - 1), r * S, fill=fill,
                          outline=border, width=border_width * S if border else 0)
    return c


def accent_panel(w, h, r, glow=True):
    """A focused cell: the accent gradient with a light rim."""
    grad = gradient(w, h, ACCENT, ACCENT_BLUE, horizontal=False)
    mask = rounded_mask(w, h, r)
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    out.paste(grad, (0, 0), mask)
    rim = Canvas(w, h)
    rim.d.rounded_rectangle(rim.box(1, 1, w - 1, h - 1), r * S, outline=(255, 255, 255, 150), width=2 * S)
    rim_img = rim.img.resize((w, h), Image.LANCZOS)
    out = Image.alpha_composite(out, rim_img)
    return out


def background(path):
    w, h = 1280, 720
    img = gradient(w, h, BG_TOP, BG_BOTTOM)
    # A soft accent glow from the upper left and a blue one lower right.
    glow = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    g = ImageDraw.Draw(glow)
    g.ellipse([-300, -420, 700, 380], fill=ACCENT + (38,))
    g.ellipse([760, 380, 1600, 1100], fill=ACCENT_BLUE + (34,))
    glow = glow.filter(ImageFilter.GaussianBlur(120))
    img = Image.alpha_composite(img, glow)
    # Faint diagonal light lines for depth.
    lines = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ld = ImageDraw.Draw(lines)
    for i in range(-h, w, 46):
        ld.line([(i, h), (i + h, 0)], fill=(255, 255, 255, 6), width=2)
    img = Image.alpha_composite(img, lines)
    # Top and bottom bars: darker bands with a hairline.
    bars = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    bd = ImageDraw.Draw(bars)
    bd.rectangle([0, 0, w, 70], fill=(0, 0, 0, 90))
    bd.rectangle([0, 650, w, h], fill=(0, 0, 0, 110))
    bd.line([(0, 70), (w, 70)], fill=(255, 255, 255, 28), width=1)
    bd.line([(0, 650), (w, 650)], fill=(255, 255, 255, 28), width=1)
    img = Image.alpha_composite(img, bars)
    img.convert("RGB").save(path)


def float_mask(path):
    Image.new("RGBA", (1280, 720), (4, 6, 10, 170)).save(path)


def logo(path):
    # The word mark: a ringed play glyph and the name in spaced capitals.
    w, h = 220, 40
    c = Canvas(w, h)
    d = c.d
    d.ellipse(c.box(2, 4, 34, 36), outline=ACCENT + (255,), width=3 * S)
    d.polygon([(13 * S, 12 * S), (13 * S, 28 * S), (27 * S, 20 * S)], fill=ACCENT + (255,))
    x = 46
    for ch in "ORVANI":
        x = letter(c, ch, x, 9, 22) + 7
    c.save(path)


def letter(c, ch, x, y, size):
    """Draws a geometric capital with strokes; returns its right edge."""
    d = c.d
    t = 3.2 * S
    col = (255, 255, 255, 255)
    w = size * 0.78
    X = lambda v: (x + v) * S  # noqa: E731
    Y = lambda v: (y + v) * S  # noqa: E731
    if ch == "O":
        d.ellipse([X(0), Y(0), X(w), Y(size)], outline=col, width=int(t))
    elif ch == "R":
        d.line([X(1.5), Y(0), X(1.5), Y(size)], fill=col, width=int(t))
        d.arc([X(-w * 0.3), Y(0), X(w * 0.95), Y(size * 0.56)], -90, 90, fill=col, width=int(t))
        d.line([X(1.5), Y(1.5), X(w * 0.33), Y(1.5)], fill=col, width=int(t))
        d.line([X(1.5), Y(size * 0.56 - 1.5), X(w * 0.33), Y(size * 0.56 - 1.5)], fill=col, width=int(t))
        d.line([X(w * 0.4), Y(size * 0.56), X(w), Y(size)], fill=col, width=int(t))
    elif ch == "V":
        d.line([X(0), Y(0), X(w / 2), Y(size)], fill=col, width=int(t))
        d.line([X(w / 2), Y(size), X(w), Y(0)], fill=col, width=int(t))
    elif ch == "A":
        d.line([X(0), Y(size), X(w / 2), Y(0)], fill=col, width=int(t))
        d.line([X(w / 2), Y(0), X(w), Y(size)], fill=col, width=int(t))
        d.line([X(w * 0.22), Y(size * 0.64), X(w * 0.78), Y(size * 0.64)], fill=col, width=int(t))
    elif ch == "N":
        d.line([X(1.5), Y(size), X(1.5), Y(0)], fill=col, width=int(t))
        d.line([X(1.5), Y(0), X(w - 1.5), Y(size)], fill=col, width=int(t))
        d.line([X(w - 1.5), Y(size), X(w - 1.5), Y(0)], fill=col, width=int(t))
    elif ch == "I":
        w = 3
        d.line([X(1.5), Y(0), X(1.5), Y(size)], fill=col, width=int(t))
    return x + w


# ---- vector glyphs, drawn into a square box of side n at (ox, oy) ----------

def glyph(c, name, ox, oy, n, col):
    d = c.d
    P = lambda fx, fy: ((ox + fx * n) * S, (oy + fy * n) * S)  # noqa: E731
    B = lambda x0, y0, x1, y1: [P(x0, y0)[0], P(x0, y0)[1], P(x1, y1)[0], P(x1, y1)[1]]  # noqa: E731
    lw = max(2, int(n * 0.075)) * S
    if name == "star":
        pts = []
        for i in range(10):
            a = -math.pi / 2 + i * math.pi / 5
            r = 0.48 if i % 2 == 0 else 0.2
            pts.append(P(0.5 + r * math.cos(a), 0.53 + r * math.sin(a)))
        d.polygon(pts, fill=col)
    elif name == "clock":
        d.ellipse(B(0.08, 0.08, 0.92, 0.92), outline=col, width=lw)
        d.line([P(0.5, 0.5), P(0.5, 0.24)], fill=col, width=lw)
        d.line([P(0.5, 0.5), P(0.69, 0.62)], fill=col, width=lw)
        d.ellipse(B(0.45, 0.45, 0.55, 0.55), fill=col)
    elif name == "pad":
        d.rounded_rectangle(B(0.04, 0.26, 0.96, 0.78), int(0.2 * n * S), outline=col, width=lw)
        d.rectangle(B(0.19, 0.47, 0.39, 0.55), fill=col)
        d.rectangle(B(0.25, 0.41, 0.33, 0.61), fill=col)
        d.ellipse(B(0.62, 0.40, 0.71, 0.49), fill=col)
        d.ellipse(B(0.72, 0.51, 0.81, 0.60), fill=col)
    elif name == "apps":
        for gx in (0.1, 0.56):
            for gy in (0.1, 0.56):
                d.rounded_rectangle(B(gx, gy, gx + 0.34, gy + 0.34), int(0.08 * n * S), fill=col)
    elif name == "globe":
        d.ellipse(B(0.08, 0.08, 0.92, 0.92), outline=col, width=lw)
        d.ellipse(B(0.3, 0.08, 0.7, 0.92), outline=col, width=lw)
        d.line([P(0.08, 0.5), P(0.92, 0.5)], fill=col, width=lw)
        d.arc(B(0.12, -0.1, 0.88, 0.38), 35, 145, fill=col, width=lw)
        d.arc(B(0.12, 0.62, 0.88, 1.1), 215, 325, fill=col, width=lw)
    elif name == "gear":
        teeth = 8
        for i in range(teeth):
            a = i * 2 * math.pi / teeth
            cx, cy = 0.5 + 0.38 * math.cos(a), 0.5 + 0.38 * math.sin(a)
            d.ellipse(B(cx - 0.1, cy - 0.1, cx + 0.1, cy + 0.1), fill=col)
        d.ellipse(B(0.16, 0.16, 0.84, 0.84), fill=col)
        hole = (0, 0, 0, 0)
        d.ellipse(B(0.36, 0.36, 0.64, 0.64), fill=hole)
    elif name == "trophy":
        d.pieslice(B(0.2, -0.1, 0.8, 0.62), 0, 180, fill=col)
        d.arc(B(0.04, 0.14, 0.34, 0.44), 90, 270, fill=col, width=lw)
        d.arc(B(0.66, 0.14, 0.96, 0.44), 270, 90, fill=col, width=lw)
        d.rectangle(B(0.45, 0.5, 0.55, 0.74), fill=col)
        d.rounded_rectangle(B(0.28, 0.74, 0.72, 0.88), int(0.03 * n * S), fill=col)
    elif name == "stick":
        d.ellipse(B(0.36, 0.08, 0.64, 0.36), fill=col)
        d.rectangle(B(0.46, 0.3, 0.54, 0.66), fill=col)
        d.rounded_rectangle(B(0.14, 0.62, 0.86, 0.9), int(0.1 * n * S), fill=col)
    elif name == "search":
        d.ellipse(B(0.1, 0.1, 0.66, 0.66), outline=col, width=lw)
        d.line([P(0.6, 0.6), P(0.9, 0.9)], fill=col, width=int(lw * 1.4))
    elif name == "back":
        d.line([P(0.62, 0.18), P(0.3, 0.5), P(0.62, 0.82)], fill=col, width=lw, joint="curve")
    elif name == "folder":
        d.polygon([P(0.06, 0.24), P(0.4, 0.24), P(0.48, 0.34), P(0.94, 0.34), P(0.94, 0.82), P(0.06, 0.82)],
                  fill=col)
    elif name == "cart":
        d.rounded_rectangle(B(0.18, 0.08, 0.82, 0.92), int(0.08 * n * S), fill=col)
        d.rectangle(B(0.3, 0.2, 0.7, 0.5), fill=(0, 0, 0, 0))


def icon(path, name, n, col, pad=0.0):
    c = Canvas(n, n)
    inner = n * (1 - 2 * pad)
    glyph(c, name, n * pad, n * pad, inner, col)
    c.save(path)


NAV_ICONS = {
    "favorites": "star", "recent": "clock", "best": "trophy", "games": "pad",
    "ports": "stick", "app": "apps", "netplay": "globe", "settings": "gear",
}


def nav_cells(out):
    n = 200
    accent_panel(n, n, 40).save(os.path.join(out, "nav-item-bg-f.png"))
    rounded_panel(n, n, 40, (255, 255, 255, 16), (255, 255, 255, 46)).save(os.path.join(out, "nav-item-bg-n.png"))
    for key, shape in NAV_ICONS.items():
        icon(os.path.join(out, "nav-icon-%s-f.png" % key), shape, 112, INK + (255,), pad=0.06)
        icon(os.path.join(out, "nav-icon-%s-n.png" % key), shape, 96, SOFT + (255,), pad=0.06)


def search_bar(out):
    w, h = 810, 64
    for focused in (False, True):
        c = Canvas(w, h)
        if focused:
            c.d.rounded_rectangle(c.box(1, 1, w - 1, h - 1), 32 * S, fill=(255, 255, 255, 36),
                                  outline=ACCENT + (255,), width=3 * S)
        else:
            c.d.rounded_rectangle(c.box(1, 1, w - 1, h - 1), 32 * S, fill=(255, 255, 255, 18),
                                  outline=(255, 255, 255, 50), width=2 * S)
        glyph(c, "search", 22, 14, 36, (ACCENT if focused else SOFT) + (255,))
        # Dots hint at a text field without carrying words of one language.
        for i in range(3):
            cx = 80 + i * 16
            c.d.ellipse(c.box(cx, 29, cx + 6, 35), fill=(255, 255, 255, 90))
        c.save(os.path.join(out, "nav-search-%s.png" % ("f" if focused else "n")))


def list_cells(out):
    # Flow items of the home strips (focused 320 wide, normal 250 and 320).
    accent_panel(320, 420, 28).save(os.path.join(out, "flow-item-bg-f-320.png"))
    rounded_panel(250, 330, 24, (255, 255, 255, 14), (255, 255, 255, 40)).save(
        os.path.join(out, "flow-item-bg-n-250.png"))
    rounded_panel(320, 420, 28, (255, 255, 255, 14), (255, 255, 255, 40)).save(
        os.path.join(out, "flow-item-bg-n-320.png"))
    # Grid cells of the emulator grid and the second grid style.
    accent_panel(295, 270, 26).save(os.path.join(out, "grid-item-bg-f.png"))
    rounded_panel(295, 270, 26, (255, 255, 255, 14), (255, 255, 255, 40)).save(
        os.path.join(out, "grid-item-bg-n.png"))
    accent_panel(300, 300, 30).save(os.path.join(out, "grid2-item-bg-f.png"))
    rounded_panel(300, 300, 30, (255, 255, 255, 14), (255, 255, 255, 40)).save(
        os.path.join(out, "grid2-item-bg-n.png"))
    title = rounded_panel(1240, 60, 18, (0, 0, 0, 110), (255, 255, 255, 30))
    title.save(os.path.join(out, "bg-grid2-title.png"))
    # Masks over the best-of posters: a clear window with a bright rim when
    # selected, a dimming veil otherwise.
    sel = Canvas(400, 400)
    sel.d.rounded_rectangle(sel.box(2, 2, 398, 398), 30 * S, outline=ACCENT + (255,), width=6 * S)
    sel.save(os.path.join(out, "best-mask-selected.png"))
    rounded_panel(400, 400, 30, (0, 0, 0, 120)).save(os.path.join(out, "best-mask-unselected.png"))


def small_icons(out):
    icon(os.path.join(out, "icon-back.png"), "back", 44, (255, 255, 255, 255), pad=0.1)
    icon(os.path.join(out, "ic-folder.png"), "folder", 44, (255, 205, 90, 255), pad=0.04)
    icon(os.path.join(out, "ic-game.png"), "cart", 44, SOFT + (255,), pad=0.04)
    icon(os.path.join(out, "icon-game-type.png"), "pad", 30, ACCENT + (255,), pad=0.02)


def draw_all(out):
    os.makedirs(out, exist_ok=True)
    background(os.path.join(out, "bg.png"))
    float_mask(os.path.join(out, "float-win-mask.png"))
    logo(os.path.join(out, "nav-logo.png"))
    nav_cells(out)
    search_bar(out)
    list_cells(out)
    small_icons(out)
