"""Skin images of the search windows, the file browser and the taller popup
menus, in the look of skin.py: the search keyboard's panel, input box and
keys (sized for its 518-pixel keyboard left of the results), the browser's
rows and file icon, and the popup panels of six to eight rows (the
alternative launchers)."""
import os

from skin import ACCENT, ACCENT_BLUE, S, SOFT, Canvas, accent_panel, rounded_panel


def search_keyboard(out):
    # The panel behind the keyboard at (10, 80), reaching the bottom bar.
    rounded_panel(560, 570, 28, (10, 14, 22, 200), (255, 255, 255, 30)).save(
        os.path.join(out, "search-keyboard-bg.png"))
    w, h = 518, 84
    c = Canvas(w, h)
    c.d.rounded_rectangle(c.box(1, 1, w - 1, h - 1), 20 * S, fill=(0, 0, 0, 130), outline=ACCENT + (200,),
                          width=2 * S)
    c.save(os.path.join(out, "bg-search-input.png"))
    # Ten keys and two pixels between them fill the 518 pixels; four rows
    # fit between the input box and the wide keys, five of which fill a row.
    accent_panel(50, 78, 12).save(os.path.join(out, "bg-button-01-selected.png"))
    rounded_panel(50, 78, 12, (255, 255, 255, 22), (255, 255, 255, 46)).save(
        os.path.join(out, "bg-button-01-unselect.png"))
    accent_panel(102, 100, 14).save(os.path.join(out, "bg-button-02-selected.png"))
    rounded_panel(102, 100, 14, (255, 255, 255, 22), (255, 255, 255, 46)).save(
        os.path.join(out, "bg-button-02-unselect.png"))


def browser_rows(out):
    # Rows of 96 pixels, the background centred in each.
    rounded_panel(1240, 88, 20, ACCENT_BLUE + (84,), ACCENT + (255,), border_width=3).save(
        os.path.join(out, "bg-list-long-a.png"))
    rounded_panel(1240, 88, 20, (255, 255, 255, 12), (255, 255, 255, 26)).save(
        os.path.join(out, "bg-list-long-n.png"))


def file_icon(path):
    n = 44
    c = Canvas(n, n)
    col = SOFT + (255,)
    fold = 0.3 * n
    x0, y0, x1, y1 = 0.16 * n, 0.06 * n, 0.84 * n, 0.94 * n
    c.d.polygon([(x0 * S, y0 * S), ((x1 - fold) * S, y0 * S), (x1 * S, (y0 + fold) * S), (x1 * S, y1 * S),
                 (x0 * S, y1 * S)], fill=col)
    c.d.polygon([((x1 - fold) * S, y0 * S), (x1 * S, (y0 + fold) * S), ((x1 - fold) * S, (y0 + fold) * S)],
                fill=(0, 0, 0, 90))
    for i in range(3):
        y = (0.5 + 0.12 * i) * n
        c.d.line([((x0 + 0.1 * n) * S, y * S), ((x1 - 0.1 * n) * S, y * S)], fill=(0, 0, 0, 110), width=2 * S)
    c.save(path)


def tall_popup_panels(out):
    # As the panels of two to five rows: rows of 60 pixels and 40 of rim.
    for name, rows in (("07", 6), ("08", 7), ("09", 8)):
        rounded_panel(644, rows * 60 + 40, 26, (18, 24, 36, 244), (255, 255, 255, 40)).save(
            os.path.join(out, "bg-menu-%s.png" % name))


def draw_all(out):
    search_keyboard(out)
    browser_rows(out)
    file_icon(os.path.join(out, "ic-file.png"))
    tall_popup_panels(out)
