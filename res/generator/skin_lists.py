"""Skin images of the lists, icon grids and on-screen keyboard, in the look
of skin.py: row backgrounds, the favourite star, the edit-mode check marks,
the preview frame of a folder, and the keyboard's panel, keys, key icons and
button tips."""
import os

from skin import ACCENT, ACCENT_BLUE, INK, S, SOFT, Canvas, accent_panel, glyph, rounded_panel
from skin_ui import centred_text, pill_tip, round_tip

WHITE = (255, 255, 255, 255)
STAR = (255, 206, 84, 255)


# ---- lists -----------------------------------------------------------------

def row_pair(out, name, w, h, r):
    # The focused row is a blue glass with an accent rim rather than the
    # solid accent, so the green row numbers and search matches on it stay
    # readable.
    rounded_panel(w, h, r, ACCENT_BLUE + (84,), ACCENT + (255,), border_width=3).save(
        os.path.join(out, "list-item-%s-bg-f.png" % name))
    rounded_panel(w, h, r, (255, 255, 255, 12), (255, 255, 255, 26)).save(
        os.path.join(out, "list-item-%s-bg-n.png" % name))


def row_backgrounds(out):
    # Rows are drawn 10 in from the list's left. Sorted rows end before the
    # preview frame at x 868 (lists with a preview are 970 wide); short rows
    # are the search results', right of the keyboard (x 580, 700 wide); long
    # rows span the screen. One-line rows fit six to a page, two-line rows
    # five.
    row_pair(out, "1line-sort", 848, 84, 20)
    row_pair(out, "2line-short", 680, 104, 22)
    row_pair(out, "2line-long", 1260, 104, 22)


def star(path):
    n = 36
    c = Canvas(n, n)
    glyph(c, "star", 1, 1, n - 2, STAR)
    c.save(path)


def checkboxes(out):
    n = 48
    on = Canvas(n, n)
    on.d.rounded_rectangle(on.box(3, 3, n - 3, n - 3), 10 * S, fill=ACCENT + (255,), outline=WHITE, width=3 * S)
    on.d.line([(13 * S, 25 * S), (21 * S, 33 * S), (36 * S, 16 * S)], fill=INK + (255,), width=5 * S,
              joint="curve")
    on.save(os.path.join(out, "checkbox-checked.png"))
    off = Canvas(n, n)
    off.d.rounded_rectangle(off.box(3, 3, n - 3, n - 3), 10 * S, fill=(0, 0, 0, 110), outline=SOFT + (255,),
                            width=3 * S)
    off.save(os.path.join(out, "checkbox-uncheck.png"))


def folder_poster(path, w, h):
    c = rounded_panel(w, h, 24, (255, 255, 255, 18), (255, 255, 255, 46))
    n = min(w, h) * 0.42
    glyph(c, "folder", (w - n) / 2, (h - n) / 2, n, (255, 205, 90, 200))
    c.save(path)


# ---- keyboard ----------------------------------------------------------------

def keyboard_panel(path):
    rounded_panel(1260, 560, 30, (10, 14, 22, 200), (255, 255, 255, 30)).save(path)


def input_box(path):
    w, h = 1196, 84
    c = Canvas(w, h)
    c.d.rounded_rectangle(c.box(1, 1, w - 1, h - 1), 20 * S, fill=(0, 0, 0, 130), outline=ACCENT + (200,),
                          width=2 * S)
    c.save(path)


def keys(out):
    accent_panel(116, 80, 16).save(os.path.join(out, "bg-wifi-button-01-selected.png"))
    rounded_panel(116, 80, 16, (255, 255, 255, 22), (255, 255, 255, 46)).save(
        os.path.join(out, "bg-wifi-button-01-unselect.png"))
    accent_panel(236, 80, 16).save(os.path.join(out, "bg-wifi-button-02-selected.png"))
    rounded_panel(236, 80, 16, (255, 255, 255, 22), (255, 255, 255, 46)).save(
        os.path.join(out, "bg-wifi-button-02-unselect.png"))


def key_icon(path, draw):
    w, h = 56, 44
    c = Canvas(w, h)
    draw(c, w, h)
    c.save(path)


def shift_glyph(filled):
    def draw(c, w, h):
        pts = [(28, 5), (46, 24), (36, 24), (36, 39), (20, 39), (20, 24), (10, 24)]
        poly = [(x * S, y * S) for x, y in pts]
        if filled:
            c.d.polygon(poly, fill=ACCENT + (255,))
        c.d.line(poly + [poly[0]], fill=WHITE, width=3 * S, joint="curve")
    return draw


def word_glyph(word, px):
    def draw(c, w, h):
        centred_text(c, word, w / 2, h / 2, px, WHITE)
    return draw


def delete_glyph(c, w, h):
    pts = [(6, 22), (18, 8), (50, 8), (50, 36), (18, 36)]
    c.d.polygon([(x * S, y * S) for x, y in pts], outline=WHITE, width=3 * S)
    c.d.line([(26 * S, 15 * S), (40 * S, 29 * S)], fill=WHITE, width=3 * S)
    c.d.line([(26 * S, 29 * S), (40 * S, 15 * S)], fill=WHITE, width=3 * S)


def space_glyph(c, w, h):
    c.d.line([(8 * S, 22 * S), (8 * S, 32 * S), (48 * S, 32 * S), (48 * S, 22 * S)], fill=WHITE, width=3 * S,
             joint="curve")


def ok_glyph(c, w, h):
    c.d.line([(12 * S, 23 * S), (23 * S, 34 * S), (45 * S, 10 * S)], fill=WHITE, width=5 * S, joint="curve")


def key_icons(out):
    key_icon(os.path.join(out, "ic-shift.png"), shift_glyph(False))
    key_icon(os.path.join(out, "ic-shift-active.png"), shift_glyph(True))
    key_icon(os.path.join(out, "ic-abc.png"), word_glyph("abc", 17))
    key_icon(os.path.join(out, "ic-symbol.png"), word_glyph("#+=", 17))
    key_icon(os.path.join(out, "ic-delete.png"), delete_glyph)
    key_icon(os.path.join(out, "ic-space.png"), space_glyph)
    key_icon(os.path.join(out, "ic-OK.png"), ok_glyph)


def shoulder_tip(path, letter):
    # A shoulder button: a rounded tab with its letter.
    w, h = 44, 30
    c = Canvas(w, h)
    c.d.rounded_rectangle(c.box(1, 1, w - 1, h - 1), 10 * S, fill=(255, 255, 255, 40), outline=SOFT + (255,),
                          width=2 * S)
    centred_text(c, letter, w / 2, h / 2, 15, WHITE)
    c.save(path)


def button_tips(out):
    shoulder_tip(os.path.join(out, "button-tips-L.png"), "L")
    shoulder_tip(os.path.join(out, "button-tips-R.png"), "R")
    round_tip(os.path.join(out, "button-tips-X.png"), "X", (110, 170, 255, 255))
    round_tip(os.path.join(out, "button-tips-Y.png"), "Y", (255, 206, 84, 255))
    pill_tip(os.path.join(out, "button-tips-START.png"), "START")


def draw_all(out):
    row_backgrounds(out)
    star(os.path.join(out, "icon-star.png"))
    checkboxes(out)
    folder_poster(os.path.join(out, "ic-folder-580.png"), 400, 580)
    keyboard_panel(os.path.join(out, "bg-wifi-keyboard.png"))
    input_box(os.path.join(out, "input-wifi-assword.png"))
    keys(out)
    key_icons(out)
    button_tips(out)
