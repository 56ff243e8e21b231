#!/usr/bin/env python3
"""Draws the music widget's package: its skin images, the picture shown
while nothing plays (music_default.png) and its config.json, into
PACKAGE-FOLDER (the build's osd/widgets/app_music).

    generate_skin.py CONFIG-JSON PACKAGE-FOLDER

The sizes follow the widget's layout on its 540 x 260 canvas: the cover box
90 x 90 at (30, 30), the progress bar 460 pixels wide at (30, 132) drawn
from 10-pixel pieces, and the three 60 x 60 buttons at y 180."""
import os
import shutil
import sys

from PIL import Image, ImageDraw

WIDTH, HEIGHT = 540, 260
BAR_WIDTH, BAR_HEIGHT, PIECE = 460, 12, 10
BUTTON = 60
S = 4  # drawn at four times the size, then reduced: smooth edges

PANEL_TOP = (34, 40, 54)
PANEL_BOTTOM = (20, 24, 33)
BORDER = (58, 66, 84)
TRACK = (58, 65, 80)
TRACK_FOCUSED = (86, 96, 116)
ACCENT = (45, 143, 192)
ACCENT_FOCUSED = (79, 195, 247)
BUTTON_FILL = (42, 49, 64)
GLYPH = (200, 208, 220)
GLYPH_FOCUSED = (16, 20, 28)
DISABLED_FILL = (34, 38, 46)
DISABLED_GLYPH = (85, 91, 102)


def canvas(w, h):
    return Image.new("RGBA", (w * S, h * S), (0, 0, 0, 0))


def reduce(image):
    return image.resize((image.width // S, image.height // S), Image.LANCZOS)


def panel():
    image = Image.new("RGBA", (WIDTH, HEIGHT))
    draw = ImageDraw.Draw(image)
    for y in range(HEIGHT):
        t = y / (HEIGHT - 1)
        colour = tuple(int(a + (b - a) * t) for a, b in zip(PANEL_TOP, PANEL_BOTTOM))
        draw.line([(0, y), (WIDTH, y)], fill=colour + (255,))
    draw.rectangle([0, 0, WIDTH - 1, HEIGHT - 1], outline=BORDER + (255,), width=2)
    return image


def bar(colour, outline=None):
    image = canvas(BAR_WIDTH, BAR_HEIGHT)
    draw = ImageDraw.Draw(image)
    box = [0, 0, BAR_WIDTH * S - 1, BAR_HEIGHT * S - 1]
    draw.rounded_rectangle(box, radius=BAR_HEIGHT * S // 2, fill=colour + (255,),
                           outline=outline + (255,) if outline else None, width=S * 2 if outline else 0)
    return reduce(image)


def piece(colour, kind):
    """A 10 x 12 piece of the filled part: the rounded left end, a middle
    piece, or the right end with the knob's edge."""
    image = canvas(PIECE, BAR_HEIGHT)
    draw = ImageDraw.Draw(image)
    w, h = PIECE * S, BAR_HEIGHT * S
    fill = colour + (255,)
    if kind == "left":
        draw.rounded_rectangle([0, 0, 2 * w, h - 1], radius=h // 2, fill=fill)
    elif kind == "middle":
        draw.rectangle([0, 0, w, h - 1], fill=fill)
    else:
        draw.rounded_rectangle([-w, 0, w - 1, h - 1], radius=h // 2, fill=fill)
        draw.ellipse([w - h, 0, w - 1, h - 1], fill=(255, 255, 255, 255))
    return reduce(image)


def glyph(draw, kind, colour):
    """The button's sign inside a 60 x 60 box (drawn scaled)."""
    c = BUTTON * S / 2
    u = BUTTON * S / 60
    fill = colour + (255,)
    if kind == "play":
        draw.polygon([(c - 9 * u, c - 13 * u), (c - 9 * u, c + 13 * u), (c + 14 * u, c)], fill=fill)
    elif kind == "pause":
        draw.rectangle([c - 11 * u, c - 12 * u, c - 4 * u, c + 12 * u], fill=fill)
        draw.rectangle([c + 4 * u, c - 12 * u, c + 11 * u, c + 12 * u], fill=fill)
    elif kind == "prev":
        draw.rectangle([c - 13 * u, c - 11 * u, c - 8 * u, c + 11 * u], fill=fill)
        draw.polygon([(c + 12 * u, c - 11 * u), (c + 12 * u, c + 11 * u), (c - 7 * u, c)], fill=fill)
    else:
        draw.rectangle([c + 8 * u, c - 11 * u, c + 13 * u, c + 11 * u], fill=fill)
        draw.polygon([(c - 12 * u, c - 11 * u), (c - 12 * u, c + 11 * u), (c + 7 * u, c)], fill=fill)


def button(kind, look):
    image = canvas(BUTTON, BUTTON)
    draw = ImageDraw.Draw(image)
    box = [2 * S, 2 * S, (BUTTON - 2) * S, (BUTTON - 2) * S]
    if look == "focused":
        draw.ellipse([0, 0, BUTTON * S - 1, BUTTON * S - 1], fill=(255, 255, 255, 255))
        draw.ellipse(box, fill=ACCENT_FOCUSED + (255,))
        glyph(draw, kind, GLYPH_FOCUSED)
    elif look == "normal":
        draw.ellipse(box, fill=BUTTON_FILL + (255,))
        glyph(draw, kind, GLYPH)
    else:
        draw.ellipse(box, fill=DISABLED_FILL + (255,))
        glyph(draw, kind, DISABLED_GLYPH)
    return reduce(image)


def note(draw, x, y, size, colour):
    """A pair of quavers with their beam, its box size x size at (x, y)."""
    u = size / 40
    fill = colour + (255,)
    draw.ellipse([x + 4 * u, y + 28 * u, x + 16 * u, y + 38 * u], fill=fill)
    draw.ellipse([x + 24 * u, y + 24 * u, x + 36 * u, y + 34 * u], fill=fill)
    draw.rectangle([x + 13 * u, y + 6 * u, x + 16 * u, y + 33 * u], fill=fill)
    draw.rectangle([x + 33 * u, y + 2 * u, x + 36 * u, y + 29 * u], fill=fill)
    draw.polygon([(x + 13 * u, y + 6 * u), (x + 36 * u, y + 2 * u), (x + 36 * u, y + 8 * u),
                  (x + 13 * u, y + 12 * u)], fill=fill)


def cover_default():
    image = canvas(90, 90)
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([0, 0, 90 * S - 1, 90 * S - 1], radius=12 * S, fill=(52, 60, 78, 255))
    note(draw, 23 * S, 23 * S, 44 * S, (150, 162, 182))
    return reduce(image)


def visual():
    """Shown in place of the cover and the texts while nothing plays: a note
    and the bars of a quiet level meter."""
    w, h = 480, 90
    image = canvas(w, h)
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([0, 0, 90 * S - 1, 90 * S - 1], radius=12 * S, fill=(52, 60, 78, 255))
    note(draw, 23 * S, 23 * S, 44 * S, (150, 162, 182))
    levels = [18, 30, 46, 62, 50, 36, 58, 74, 60, 42, 28, 40, 56, 68, 52, 34, 22, 30, 44, 32, 20, 14]
    for i, level in enumerate(levels):
        x = (110 + i * 16) * S
        top = (h - level) * S
        shade = 0.45 + 0.55 * level / 74
        colour = tuple(int(c * shade) for c in ACCENT)
        draw.rounded_rectangle([x, top, x + 10 * S, h * S - 1], radius=3 * S, fill=colour + (255,))
    return reduce(image)


def default_picture(images):
    """The whole widget while no song has been played: the panel, the
    visual, an empty bar and the disabled buttons."""
    image = images["block4x2.png"].copy()
    for name, place in [("block-music-visual.png", (30, 30)), ("progress-bg-n.png", (30, 132)),
                        ("btn-previous-disabled.png", (100, 180)), ("btn-play-disabled.png", (240, 180)),
                        ("btn-next-disabled.png", (380, 180))]:
        picture = images[name]
        image.alpha_composite(picture, place)
    return image


def main():
    config, folder = sys.argv[1], sys.argv[2]
    skin = os.path.join(folder, "skin")
    os.makedirs(skin, exist_ok=True)
    images = {
        "block4x2.png": panel(),
        "block-music-visual.png": visual(),
        "widget-cover-default.png": cover_default(),
        "progress-bg-f.png": bar(TRACK_FOCUSED, ACCENT_FOCUSED),
        "progress-bg-n.png": bar(TRACK),
    }
    for look, colour in [("f", ACCENT_FOCUSED), ("n", ACCENT)]:
        for kind in ["left", "middle", "right"]:
            images["progress-slider-%s-%s.png" % (kind, look)] = piece(colour, kind)
    for kind, names in [("prev", ["btn-prev-f.png", "btn-prev-n.png", "btn-previous-disabled.png"]),
                        ("play", ["btn-play-f.png", "btn-play-n.png", "btn-play-disabled.png"]),
                        ("pause", ["btn-pause-f.png", "btn-pause-n.png", None]),
                        ("next", ["ic-next-f.png", "ic-next-n.png", "btn-next-disabled.png"])]:
        for name, look in zip(names, ["focused", "normal", "disabled"]):
            if name:
                images[name] = button(kind, look)
    for name, image in images.items():
        image.save(os.path.join(skin, name))
    default_picture(images).save(os.path.join(folder, "music_default.png"))
    shutil.copyfile(config, os.path.join(folder, "config.json"))


if __name__ == "__main__":
    main()
