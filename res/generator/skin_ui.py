"""Skin images of the menu's frame and popups, in the look of skin.py: the
status icons of the top bar, the button hints of the bottom bar, the progress
dots, the dialog panel and buttons, and the fallback pictures of games and
apps."""
import os

from PIL import Image, ImageDraw, ImageFont

from skin import ACCENT, ACCENT_BLUE, INK, S, SOFT, Canvas, accent_panel, glyph, rounded_panel

WHITE = (255, 255, 255, 255)
DIM = (255, 255, 255, 70)
WARN = (255, 92, 92, 255)
AMBER = (255, 190, 70, 255)
BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def font(px):
    return ImageFont.truetype(BOLD_FONT, px * S)


def centred_text(c, text, cx, cy, px, fill):
    f = font(px)
    box = c.d.textbbox((0, 0), text, font=f)
    w, h = box[2] - box[0], box[3] - box[1]
    c.d.text((cx * S - w / 2 - box[0], cy * S - h / 2 - box[1]), text, font=f, fill=fill)


# ---- top bar ---------------------------------------------------------------

def battery(path, level):
    """A 30x16 cell: outline, nub and a fill of level quarters."""
    c = Canvas(30, 16)
    c.d.rounded_rectangle(c.box(1, 1, 26, 15), 3 * S, outline=WHITE, width=2 * S)
    c.d.rounded_rectangle(c.box(26, 5, 29, 11), 1 * S, fill=WHITE)
    colour = WARN if level <= 1 else AMBER if level == 2 else ACCENT + (255,)
    if level == 0:
        c.d.rectangle(c.box(4, 4, 6, 12), fill=WARN)
    else:
        right = 4 + 19 * min(level, 4) / 4
        c.d.rounded_rectangle(c.box(4, 4, right, 12), 1 * S, fill=colour)
    c.save(path)


def charging(path):
    c = Canvas(12, 22)
    pts = [(7, 1), (1, 12), (5.5, 12), (4, 21), (11, 8), (6.5, 8), (8.5, 1)]
    c.d.polygon([(x * S, y * S) for x, y in pts], fill=ACCENT + (255,))
    c.save(path)


def speaker(path, muted):
    c = Canvas(28, 26)
    d = c.d
    d.polygon([(x * S, y * S) for x, y in [(2, 9), (7, 9), (13, 3), (13, 23), (7, 17), (2, 17)]], fill=WHITE)
    if muted:
        d.line([(17 * S, 8 * S), (25 * S, 18 * S)], fill=WARN, width=3 * S)
        d.line([(17 * S, 18 * S), (25 * S, 8 * S)], fill=WARN, width=3 * S)
    else:
        d.arc(c.box(10, 7, 20, 19), -50, 50, fill=WHITE, width=2 * S)
        d.arc(c.box(10, 2, 26, 24), -50, 50, fill=WHITE, width=2 * S)
    c.save(path)


def headphone(path):
    c = Canvas(26, 26)
    d = c.d
    d.arc(c.box(3, 3, 23, 23), 180, 360, fill=WHITE, width=3 * S)
    d.rounded_rectangle(c.box(2, 13, 8, 24), 2 * S, fill=WHITE)
    d.rounded_rectangle(c.box(18, 13, 24, 24), 2 * S, fill=WHITE)
    c.save(path)


def wifi(path, bars):
    """Three arcs over a dot; the ones above the level are dim."""
    c = Canvas(28, 22)
    d = c.d
    d.ellipse(c.box(11.5, 16, 16.5, 21), fill=WHITE)
    for i, r in enumerate((6.5, 11.5, 16.5)):
        col = WHITE if i < bars else DIM
        d.arc([(14 - r) * S, (19 - r) * S, (14 + r) * S, (19 + r) * S], 225, 315, fill=col, width=3 * S)
    c.save(path)


def hotspot(path):
    c = Canvas(28, 26)
    d = c.d
    d.ellipse(c.box(11, 8, 17, 14), fill=WHITE)
    d.polygon([(14 * S, 12 * S), (9 * S, 25 * S), (19 * S, 25 * S)], fill=WHITE)
    d.arc(c.box(5, 2, 23, 20), 200, 340, fill=ACCENT + (255,), width=2 * S)
    d.arc(c.box(0, -3, 28, 25), 205, 335, fill=ACCENT + (255,), width=2 * S)
    c.save(path)


def bluetooth(path):
    c = Canvas(18, 26)
    w = 2.4 * S
    P = lambda x, y: (x * S, y * S)  # noqa: E731
    c.d.line([P(9, 2), P(9, 24)], fill=WHITE, width=int(w))
    c.d.line([P(3, 8), P(14, 18), P(9, 24)], fill=WHITE, width=int(w), joint="curve")
    c.d.line([P(3, 18), P(14, 8), P(9, 2)], fill=WHITE, width=int(w), joint="curve")
    c.save(path)


def bt_gamepad(path):
    c = Canvas(30, 22)
    glyph(c, "pad", 0, -4, 30, WHITE)
    c.save(path)


# ---- bottom bar ------------------------------------------------------------

def round_tip(path, letter, colour):
    n = 36
    c = Canvas(n, n)
    c.d.ellipse(c.box(1, 1, n - 1, n - 1), fill=colour)
    centred_text(c, letter, n / 2, n / 2, 19, INK + (255,))
    c.save(path)


def pill_tip(path, word):
    probe = font(13)
    tw = ImageDraw.Draw(Image.new("L", (1, 1))).textbbox((0, 0), word, font=probe)[2] / S
    w, h = int(tw + 22), 30
    c = Canvas(w, h)
    c.d.rounded_rectangle(c.box(1, 1, w - 1, h - 1), 14 * S, fill=(255, 255, 255, 40), outline=SOFT + (255,),
                          width=2 * S)
    centred_text(c, word, w / 2, h / 2, 13, WHITE)
    c.save(path)


def progress_dots(out):
    """Four dots in a 70x12 strip; picture n lights the first n."""
    for n in range(1, 5):
        c = Canvas(70, 12)
        for i in range(4):
            x = 6 + i * 19.3
            col = (lerp_accent(i / 3) + (255,)) if i < n else (255, 255, 255, 60)
            c.d.ellipse(c.box(x - 5, 1, x + 5, 11), fill=col)
        c.save(os.path.join(out, "progress-dot%d.png" % n))


def lerp_accent(t):
    return tuple(int(ACCENT[i] + (ACCENT_BLUE[i] - ACCENT[i]) * t) for i in range(3))


# ---- popups ----------------------------------------------------------------

def popup_panel(path, w, h):
    rounded_panel(w, h, 28, (22, 28, 42, 255), (255, 255, 255, 40)).save(path)


def buttons(out):
    accent_panel(152, 60, 30).save(os.path.join(out, "btn-bg-f.png"))
    rounded_panel(152, 60, 30, (255, 255, 255, 22), (255, 255, 255, 60)).save(os.path.join(out, "btn-bg-n.png"))


def menu_panel(path):
    rounded_panel(644, 560, 26, (18, 24, 36, 240), (255, 255, 255, 40)).save(path)


# ---- fallback pictures -----------------------------------------------------

def game_poster(path, w, h):
    c = rounded_panel(w, h, 24, (255, 255, 255, 18), (255, 255, 255, 46))
    n = min(w, h) * 0.42
    glyph(c, "pad", (w - n) / 2, (h - n) / 2, n, SOFT + (200,))
    c.save(path)


def app_default(path):
    n = 80
    c = rounded_panel(n, n, 18, (255, 255, 255, 26), (255, 255, 255, 60))
    glyph(c, "apps", 20, 20, 40, SOFT + (255,))
    c.save(path)


def draw_all(out):
    for level, name in enumerate(("0%", "25%", "50%", "75%", "100%")):
        battery(os.path.join(out, "ic-batery-%s.png" % name), level)
    charging(os.path.join(out, "ic-charging.png"))
    speaker(os.path.join(out, "ic-sound-n.png"), False)
    speaker(os.path.join(out, "ic-sound-mute.png"), True)
    headphone(os.path.join(out, "icon-bluetooth-headphone.png"))
    for bars in (1, 2, 3):
        wifi(os.path.join(out, "ic-wifi-%02d.png" % bars), bars)
    hotspot(os.path.join(out, "icon-hotspot.png"))
    bluetooth(os.path.join(out, "icon-bluetooth.png"))
    bt_gamepad(os.path.join(out, "icon-bluetooth-gamepad.png"))
    round_tip(os.path.join(out, "tips-A.png"), "A", ACCENT + (255,))
    round_tip(os.path.join(out, "tips-B.png"), "B", (255, 120, 120, 255))
    pill_tip(os.path.join(out, "tips-MENU.png"), "MENU")
    pill_tip(os.path.join(out, "tips-SELECT.png"), "SELECT")
    progress_dots(out)
    popup_panel(os.path.join(out, "pop-bg.png"), 604, 500)
    buttons(out)
    menu_panel(os.path.join(out, "bg-menu-02.png"))
    game_poster(os.path.join(out, "ic-game-530.png"), 390, 570)
    # The preview frame of a list (the picture sits 5 pixels inside it).
    game_poster(os.path.join(out, "ic-game-580.png"), 400, 580)
    app_default(os.path.join(out, "icon-app-default.png"))
