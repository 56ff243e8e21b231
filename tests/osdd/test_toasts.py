"""orvani_osdd: the layers at start, toasts posted by file, their layout,
colours, replacement and expiry, bad toast files, theme changes and suspend,
all on the real daemon and read back from the frame buffer."""
import os
import stat
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from osd_support import (RES_DIR, SUSPEND, THEME_FILE, TOAST, Osdd, layer, layer_png, layer_sets, post, post_raw,  # noqa: E402
                         reset, wait_for, write)
import png_io  # noqa: E402


def bright(img, box, test=lambda p: p[3] > 0 and min(p[:3]) > 200):
    """Columns and rows of the pixels in box that pass test."""
    x0, y0, x1, y1 = box
    xs, ys = [], []
    for y in range(y0, y1):
        for x in range(x0, x1):
            if test(img.getpixel((x, y))):
                xs.append(x)
                ys.append(y)
    return xs, ys


def opaque(img, x, y):
    return img.getpixel((x, y))[3] > 150


class Layers(unittest.TestCase):
    def setUp(self):
        reset()

    def test_start_configures_both_layers_hidden_and_cleared(self):
        with open("/dev/fb0", "r+b") as fb:  # garbage left from an earlier run
            fb.seek(7372800)
            fb.write(b"\xff" * (2 * 4194304))
        with Osdd() as osd:
            front = layer_sets(1)
            self.assertEqual(front[0]["alpha_mode"], "2")
            self.assertEqual(front[0]["zorder"], "4")
            for channel, zorder, mode, addr in ((2, "8", "0", 0x48000000 + 7372800),
                                                (3, "12", "2", 0x48000000 + 7372800 + 4194304)):
                sets = layer_sets(channel)
                self.assertEqual((sets[0]["zorder"], sets[0]["alpha_mode"], sets[0]["alpha_value"]),
                                 (zorder, mode, "128"))
                self.assertEqual(int(sets[0]["addr"], 16), addr)
                self.assertEqual(sets[0]["win"], "0,0,720,1280")
                self.assertEqual((sets[-1]["enable"], sets[-1]["alpha_value"], sets[-1]["alpha_mode"]),
                                 ("1", "0", "2"))
            for name in ("toast", "menu"):
                self.assertTrue(layer(name).empty(), name)
            self.assertTrue(osd.wait_logged("====> video zorder:12, alpha_mode:2, alpha:128"))
            self.assertTrue(osd.alive())

    def test_frame_buffer_too_small_leaves_the_daemon_running_without_overlay(self):
        size = os.path.getsize("/dev/fb0")
        try:
            os.truncate("/dev/fb0", 7372800 + 3 * 4194304)
            with Osdd() as osd:
                post(message="nowhere", duration=500)
                self.assertTrue(wait_for(lambda: not os.path.exists(TOAST), 10))
                time.sleep(0.3)
                self.assertTrue(osd.alive())
                self.assertIn("cannot hold the overlay", osd.daemon.output())
        finally:
            os.truncate("/dev/fb0", size)


class Toasts(unittest.TestCase):
    def setUp(self):
        reset()
        self.osd = Osdd()

    def tearDown(self):
        self.assertTrue(self.osd.alive(), self.osd.output())
        self.osd.stop()

    def test_default_toast_shows_centred_then_expires_and_hides_the_layer(self):
        shown_at = time.monotonic()
        self.osd.post_and_wait(message="Hello", duration=800)
        img = layer()
        # bg_msg_w1.png is 300x80 at 980, 100: panel inside, nothing outside.
        self.assertTrue(opaque(img, 1000, 140))
        self.assertTrue(opaque(img, 1270, 170))
        for x, y in ((975, 140), (1000, 95), (1000, 185), (600, 140)):
            self.assertEqual(img.getpixel((x, y))[3], 0, (x, y))
        xs, ys = bright(img, (980, 100, 1280, 180))
        self.assertTrue(xs, "no text drawn")
        left, right = min(xs) - 980, 1280 - max(xs)
        self.assertLess(abs(left - right), 16, (left, right))
        self.assertTrue(wait_for(lambda: any(s["alpha_value"] == "255" for s in layer_sets(3)), 10))
        # Removed after its 800 ms, the layer hidden one pass later.
        self.assertTrue(self.osd.wait_logged("Toast msg remove", timeout=3))
        self.assertTrue(wait_for(lambda: layer_sets(3)[-1]["alpha_value"] == "0", 10))
        elapsed = time.monotonic() - shown_at
        self.assertGreater(elapsed, 0.75)
        self.assertLess(elapsed, 2.0)
        self.assertTrue(layer().empty())

    def test_kind_icon_left_aligned_in_the_size_class_background(self):
        self.osd.post_and_wait(type="volume", id="vol", size=1, message="Volume 12", duration=5000, x=100, y=300)
        img = layer()
        self.assertTrue(opaque(img, 110, 340))
        self.assertTrue(opaque(img, 490, 340))  # bg_msg_w2.png: 400 wide
        self.assertEqual(img.getpixel((505, 340))[3], 0)
        xs, _ = bright(img, (100, 300, 500, 380))
        # The icon at x + 24 (its glyph starts 5 pixels in).
        self.assertTrue(124 <= min(xs) <= 130, min(xs))
        # The same id replaces it; its content moves with the new box.
        self.osd.post_and_wait(type="volume", id="vol", size=1, message="Volume 13", duration=5000, x=100, y=500)
        img = layer()
        self.assertEqual(img.getpixel((110, 340))[3], 0)
        self.assertTrue(opaque(img, 110, 540))

    def test_id_less_toasts_replace_each_other_and_ids_stack(self):
        self.osd.post_and_wait(message="first", duration=5000, x=100, y=100)
        self.osd.post_and_wait(message="second", duration=5000, x=100, y=400)
        self.osd.post_and_wait(id="other", message="third", duration=5000, x=700, y=400)
        img = layer()
        self.assertEqual(img.getpixel((120, 140))[3], 0)
        self.assertTrue(opaque(img, 120, 440))
        self.assertTrue(opaque(img, 720, 440))

    def test_the_newest_of_a_burst_is_never_lost(self):
        # Writers do not wait for the daemon: one that renames its toast
        # into place while the daemon draws the one before must still be
        # shown (a newer toast may replace an unread older one, never the
        # other way round).
        for burst in range(15):
            ids = ["burst%d-%d" % (burst, i) for i in range(4)]
            for i, toast_id in enumerate(ids):
                post(id=toast_id, message=toast_id, duration=3000, x=40 + 300 * i, y=40)
                time.sleep(0.002 * (burst % 5))
            self.assertTrue(self.osd.wait_logged("id[%s]" % ids[-1], timeout=5), "burst %d" % burst)
        self.assertTrue(self.osd.alive())

    def test_colours_and_their_alpha_as_the_screen_shows_them(self):
        # Composed over white as the panel would: half-transparent green is
        # a light green, not a dark one, and the background's faint white
        # rim stays white.
        self.osd.post_and_wait(id="a", message="GREEN", duration=5000, fontcolor="0xFF00FF00", x=0, y=0, size=4)
        self.osd.post_and_wait(id="b", message="GREEN", duration=5000, fontcolor="8000FF00", x=0, y=300, size=4)
        self.osd.post_and_wait(id="c", message="rim", duration=5000, x=600, y=500)
        self.assertTrue(wait_for(lambda: layer_sets(3)[-1]["alpha_value"] == "255", 10))
        png_io.write_solid("/tmp/white.png", 1280, 720, (255, 255, 255, 255))
        composed = layer_png(over="/tmp/white.png")
        raw = layer()

        def strongest(box):
            """The composed colours where the layer is most opaque in box."""
            xs, ys = bright(raw, box, lambda p: p[3] > 0)
            top = max(raw.getpixel(p)[3] for p in zip(xs, ys))
            return top, [composed.getpixel(p)[:3] for p in zip(xs, ys) if raw.getpixel(p)[3] == top]

        def near(colour, expected):
            return all(abs(c - e) <= 3 for c, e in zip(colour, expected))

        for box, alpha, expected in (((0, 0, 300, 80), 255, (0, 255, 0)), ((0, 300, 300, 380), 128, (128, 255, 128))):
            top, colours = strongest(box)
            self.assertTrue(abs(top - alpha) <= 2, top)
            self.assertTrue(colours and all(near(c, expected) for c in colours), (expected, set(colours)))
        # The rim's own pixels: white at its alpha of 60 (edges blend with the panel).
        xs, ys = bright(raw, (600, 500, 900, 580), lambda p: p[3] == 60)
        self.assertTrue(xs, "no rim")
        rim = [composed.getpixel(p)[:3] for p in zip(xs, ys)]
        self.assertTrue(all(near(c, (255, 255, 255)) for c in rim), set(rim))

    def test_text_stays_inside_its_box(self):
        font = os.path.join(RES_DIR, "regular.ttf")
        # message, members -> the box (x0, y0, x1, y1) the toast keeps to
        cases = [
            ("forty characters of a message that runs", dict(size=2), (100, 300, 620, 380)),
            ("tall", dict(size=4, w=300, h=60, font=font, fontsize=160), (100, 300, 400, 360)),
            ("W" * 300, dict(type="volume", size=1, font=font, fontsize=60), (100, 300, 500, 380)),
        ]
        for message, members, (x0, y0, x1, y1) in cases:
            with self.subTest(message=message[:20]):
                self.osd.post_and_wait(id="box", message=message, duration=9000, x=x0, y=y0, **members)
                img = layer()
                inside, _ = bright(img, (x0, y0, x1, y1), lambda p: p[3] > 0)
                self.assertTrue(inside)
                for box in ((x1, y0 - 40, 1280, y1 + 40), (0, y0 - 40, x0, y1 + 40), (x0, y0 - 80, x1, y0),
                            (x0, y1, x1, y1 + 80)):
                    outside, _ = bright(img, box, lambda p: p[3] > 0)
                    self.assertEqual(outside, [], box)

    def test_a_long_text_in_a_large_font_costs_its_box_not_its_length(self):
        def resident_kib():
            with open("/proc/%d/status" % self.osd.pid) as f:
                return next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))

        font = os.path.join(RES_DIR, "regular.ttf")
        message = ("x" * 1023)
        self.osd.post_and_wait(id="warm", message=message[:40], duration=60000, font=font, fontsize=160, size=4,
                               x=0, y=0, w=1280, h=200)
        before = resident_kib()
        # Each would keep a surface of some 66 MB for its text alone.
        for i in range(4):
            self.osd.post_and_wait(id="long%d" % i, message=message, duration=60000, font=font, fontsize=160,
                                   size=4, x=0, y=150 * i, w=1280, h=200)
        grown = resident_kib() - before
        self.assertLess(grown, 48 * 1024, "%d KiB more for four toasts" % grown)

    def test_size_class_four_has_no_background_and_centres_in_its_box(self):
        self.osd.post_and_wait(message="bare", duration=5000, size=4, x=200, y=200, w=400, h=100)
        img = layer()
        self.assertEqual(img.getpixel((205, 205))[3], 0)
        xs, ys = bright(img, (200, 200, 600, 300))
        self.assertTrue(xs)
        self.assertLess(abs((min(xs) - 200) - (600 - max(xs))), 16)
        self.assertLess(abs((min(ys) - 200) - (300 - max(ys))), 20)
        self.assertTrue(self.osd.wait_logged("osd_msg_draw_toast_to bg bmp fail"))

    def test_own_background_icon_and_font(self):
        png_io.write_solid("/tmp/own_bg.png", 200, 120, (200, 30, 30, 255))
        png_io.write_solid("/tmp/own_icon.png", 40, 40, (30, 30, 230, 255))
        self.osd.post_and_wait(type="info", size=2, message="Own", duration=5000, x=300, y=300,
                               bg="/tmp/own_bg.png", icon="/tmp/own_icon.png",
                               font=os.path.join(RES_DIR, "regular.ttf"), fontsize=20)
        img = layer()
        self.assertEqual(img.getpixel((305, 305)), (200, 30, 30, 255))
        self.assertEqual(img.getpixel((495, 415)), (200, 30, 30, 255))
        self.assertEqual(img.getpixel((505, 305))[3], 0)
        # Left-aligned: the own icon at x + 24, centred in the 120-pixel box.
        self.assertEqual(img.getpixel((326, 360)), (30, 30, 230, 255))
        self.assertEqual(img.getpixel((322, 360)), (200, 30, 30, 255))

    def test_bad_toast_files_are_refused_and_deleted(self):
        big = '{"message":"' + "x" * 5000 + '","duration":5000}'
        bad = [b"", b"{", b"not json", b'{"message":"x"}', b'{"message":"x","duration":0}',
               b'{"message":"","duration":900}', b'{"message":"x","duration":900,"w":7}', big.encode(),
               b"\xff\xfe\x00garbage", b'["message","x"]']
        for data in bad:
            with self.subTest(data=data[:40]):
                post_raw(data)
                self.assertTrue(wait_for(lambda: not os.path.exists(TOAST), 10))
        # A FIFO or a folder in the toast file's place is taken away too.
        os.mkfifo(TOAST)
        self.assertTrue(wait_for(lambda: not os.path.exists(TOAST), 10))
        time.sleep(0.3)
        self.assertEqual(self.osd.logged("Toast msg add"), [])
        self.assertTrue(layer().empty())
        # Resources that are no image or font, or no regular file, are left out.
        write("/tmp/not_an_image.png", "text")
        os.mkfifo("/tmp/fifo.png")
        self.osd.post_and_wait(message="still here", duration=5000, bg="/tmp/not_an_image.png",
                               icon="/tmp/fifo.png", font="/tmp/not_an_image.png")
        self.assertTrue(self.osd.logged("/tmp/not_an_image.png is no image"))
        self.assertTrue(self.osd.logged("/tmp/fifo.png is no regular file"))
        self.assertTrue(self.osd.logged("/tmp/not_an_image.png is no font"))
        self.assertTrue(opaque(layer(), 1000, 140))  # the theme's background instead

    def test_png_tool_shows_the_layer_and_the_screen_composed(self):
        self.osd.post_and_wait(message="Shot", duration=5000)
        direct = layer()
        shot = layer_png()
        self.assertEqual(shot.size, (1280, 720))
        # The layer holds premultiplied colour; the picture straight colour.
        for xy in ((1000, 140), (975, 140), (1130, 140), (1279, 179), (0, 0), (1279, 719)):
            p = direct.getpixel(xy)
            expected = tuple(min(255, round(c * 255 / p[3])) for c in p[:3]) + (p[3],) if p[3] else p
            self.assertTrue(all(abs(g - e) <= 1 for g, e in zip(shot.getpixel(xy), expected)),
                            (xy, shot.getpixel(xy), expected))
        screen = (0, 100, 0, 255)
        png_io.write_solid("/tmp/screen.png", 1280, 720, screen)
        composed = layer_png(over="/tmp/screen.png")
        self.assertEqual(composed.getpixel((10, 10)), screen)
        for xy in ((1000, 140), (1130, 140)):
            p = direct.getpixel(xy)  # premultiplied
            a = p[3] / 255
            expected = tuple(round(p[c] + screen[c] * (1 - a)) for c in range(3))
            got = composed.getpixel(xy)[:3]
            self.assertTrue(all(abs(g - e) <= 1 for g, e in zip(got, expected)), (xy, got, expected))

    def test_folder_is_not_world_writable(self):
        mode = stat.S_IMODE(os.stat("/tmp/orvani_osd").st_mode)
        self.assertEqual(mode & 0o002, 0, oct(mode))


class ThemeAndSuspend(unittest.TestCase):
    def setUp(self):
        reset()

    def test_theme_change_reloads_and_clears_toasts(self):
        theme = "/mnt/SDCARD/Themes/Red/skin/osdd_resource"
        os.makedirs(theme)
        png_io.write_solid(theme + "/bg_msg_w1.png", 260, 60, (220, 0, 0, 255))
        with Osdd() as osd:
            osd.post_and_wait(message="old", duration=9000)
            self.assertTrue(opaque(layer(), 1000, 140))
            post_raw("/mnt/SDCARD/Themes/None/skin/osdd_resource/", THEME_FILE)
            self.assertTrue(wait_for(lambda: not os.path.exists(THEME_FILE), 10))
            self.assertTrue(osd.wait_logged("does not exist"))
            loads = len(osd.logged("osd_ui_load_pic: bg_msg_w1.png"))
            post_raw(theme + "\nsecond line", THEME_FILE)
            self.assertTrue(wait_for(lambda: not os.path.exists(THEME_FILE), 10))
            self.assertTrue(osd.wait_logged("osd_ui_load_pic: bg_msg_w1.png", loads + 1), osd.output())
            osd.post_and_wait(message="new", duration=9000, x=100, y=100)
            img = layer()
            self.assertEqual(img.getpixel((1000, 140))[3], 0)  # the old toast is gone
            self.assertEqual(img.getpixel((105, 105)), (220, 0, 0, 255))
            self.assertEqual(img.getpixel((365, 105))[3], 0)  # 260 wide

    def test_theme_file_at_start(self):
        theme = "/mnt/UDISK/Themes/Blue/skin/osdd_resource"
        os.makedirs(theme)
        png_io.write_solid(theme + "/bg_msg_w1.png", 300, 80, (0, 0, 220, 255))
        write(THEME_FILE, theme)
        with Osdd() as osd:
            self.assertFalse(os.path.exists(THEME_FILE))
            osd.post_and_wait(message="blue", duration=5000)
            self.assertEqual(layer().getpixel((990, 105)), (0, 0, 220, 255))

    def test_suspend_leaves_the_toast_file_unread(self):
        with Osdd() as osd:
            write(SUSPEND, "")
            time.sleep(0.3)
            post(message="later", duration=3000)
            time.sleep(0.6)
            self.assertTrue(os.path.exists(TOAST))
            os.unlink(SUSPEND)
            self.assertTrue(wait_for(lambda: not os.path.exists(TOAST), 10))
            self.assertTrue(osd.wait_logged("Toast msg add"))


if __name__ == "__main__":
    unittest.main()
