"""melodyd's music widget in the sandbox: the canvas mapped as the overlay
maps it, key words written into the widget's FIFO as the overlay writes
them, the playback commands that reach the stand-in player, and the pixels
of what is drawn (with a skin of plain colours)."""
import json
import os
import shutil
import stat
import struct
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvani_sandbox import SOURCE_DIR, read, require_sandbox, wait_for, write  # noqa: E402
from melody import (MUSIC, Server, ask, end_players, install_player, player_events,  # noqa: E402
                    player_starts, running_players, system_log, tell)
from widget_support import (CANVAS, COMMAND_FIFO, DEFAULT_PICTURE, HEIGHT, THEME_FILE, WIDTH, Canvas,  # noqa: E402
                            Overlay, colour, lay_package, package_config, save_png, write_status)

HAVE_FFMPEG = os.access("/usr/bin/ffmpeg", os.X_OK) and os.access("/usr/bin/ffprobe", os.X_OK)
SUSPEND = "/tmp/system_suspend"
STATUS = "/tmp/orvani_music/status"
BLOCK = colour("block4x2.png")
BAR_Y = 137     # a row through the progress bar (y 132 to 143)
BUTTONS_Y = 210  # a row through the buttons (y 180 to 239)
PREVIOUS, PLAY_PAUSE, NEXT = 130, 270, 410  # their middles


def clean_state(keep_music=False):
    for path in [CANVAS, COMMAND_FIFO, STATUS, SUSPEND, THEME_FILE, "/tmp/dump_widget_surface", "/tmp/widget_surface.bmp",
                 "/tmp/orvani_music/music_info.txt", "/tmp/orvani_music/music_cover.png"]:
        if os.path.lexists(path):
            os.unlink(path)
    if not keep_music:
        shutil.rmtree(MUSIC, ignore_errors=True)
        os.makedirs(MUSIC)


def stays(check, seconds=0.5):
    """True when check() holds for the whole time (several frames)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not check():
            return False
        time.sleep(0.03)
    return True


class WidgetTest(unittest.TestCase):
    config = None
    keep_music = False

    def setUp(self):
        clean_state(self.keep_music)
        lay_package(self.config)
        self.server = Server()
        self.canvas = Canvas()
        self.overlay = Overlay()

    def tearDown(self):
        self.overlay.close()
        self.canvas.close()
        self.server.stop()


class DrawingTest(WidgetTest):
    def test_progress_pieces_and_times(self):
        write_status(MUSIC + "/a.mp3", position=30, duration=120)
        self.assertTrue(self.canvas.wait_rgb(35, BAR_Y, colour("progress-slider-left-n.png")))
        row = self.canvas.row(BAR_Y, 30, 491)
        expected = ([colour("progress-slider-left-n.png")] * 10 + [colour("progress-slider-middle-n.png")] * 100 +
                    [colour("progress-slider-right-n.png")] * 10 + [colour("progress-bg-n.png")] * 340 + [BLOCK])
        self.assertEqual(row, expected, "left end 30-39, 11 middle pieces 40-149, the right end over the last at 140")
        # The two times are written below the bar's two ends.
        for x0, x1 in [(30, 100), (455, 530)]:
            self.assertTrue(any(self.canvas.rgb(x, y) != BLOCK for x in range(x0, x1) for y in range(150, 180)))

        cases = [
            ("at the start", 0, 120, False),
            ("no duration", 30, 0, False),
            ("past the end", 300, 120, True),
        ]
        for name, position, duration, full in cases:
            write_status(MUSIC + "/a.mp3", position=position, duration=duration)
            if full:
                look = [colour("progress-slider-left-n.png")] + [colour("progress-slider-right-n.png")]
            else:
                look = [colour("progress-bg-n.png")] * 2
            self.assertTrue(wait_for(lambda: [self.canvas.rgb(35, BAR_Y), self.canvas.rgb(485, BAR_Y)] == look, 2.0),
                            name)
            self.canvas.settle()
            self.assertEqual(self.canvas.rgb(491, BAR_Y), BLOCK, name + ": nothing beyond the bar")

    def test_cover_placement(self):
        cases = [
            # song, cover size, RGBA or RGB cover, where it must lie (x0, y0, x1, y1)
            ("wide", (180, 90), (250, 40, 10), (30, 52, 120, 97)),
            ("small", (60, 60), (240, 50, 20, 255), (30, 30, 120, 120)),
            ("thin", (1, 200), (230, 60, 30), (74, 30, 75, 120)),
        ]
        for song, size, rgba, (x0, y0, x1, y1) in cases:
            save_png("%s/%s.png" % (MUSIC, song), size, rgba)
            write_status("%s/%s.mp3" % (MUSIC, song))
            cover = rgba[:3]
            self.assertTrue(self.canvas.wait_rgb((x0 + x1) // 2, (y0 + y1) // 2, cover), song)
            inside = [(x0, y0), (x1 - 1, y0), (x0, y1 - 1), (x1 - 1, y1 - 1)]
            outside = [(x0 - 1, y0), (x1, y0), (x0, y0 - 1), (x0, y1)]
            self.assertEqual([self.canvas.rgb(x, y) for x, y in inside], [cover] * 4, song)
            self.assertNotIn(cover, [self.canvas.rgb(x, y) for x, y in outside], song)

        write_status(MUSIC + "/no cover.mp3")
        self.assertTrue(self.canvas.wait_rgb(75, 75, colour("widget-cover-default.png")), "the default cover")
        # The cover the play thread extracts is taken up once it exists.
        save_png("/tmp/orvani_music/music_cover.png", (90, 90), (5, 5, 250))
        self.assertTrue(self.canvas.wait_rgb(75, 75, (5, 5, 250)))

    def test_a_refused_cover_is_read_once_per_song(self):
        def refusals(name, count):
            """The refusals of name once count of them have come."""
            def lines():
                return [line for line in system_log().all() if name in line and "is no image" in line]
            wait_for(lambda: len(lines()) >= count, 3)
            return lines()

        def frames_pass(song):
            # Each new position is a new picture: once five are drawn, five
            # frames have looked for the cover.
            for position in range(1, 6):
                before = self.canvas.snapshot()
                write_status(song, position=position, duration=100)
                self.assertTrue(wait_for(lambda: self.canvas.snapshot() != before, 3), position)

        system_log().clear()
        junk = MUSIC + "/a.png"
        write(junk, "no picture at all " * 4000)
        frames_pass(MUSIC + "/a.mp3")
        self.assertEqual(len(refusals(junk, 1)), 1, refusals(junk, 1))
        self.assertEqual(self.canvas.rgb(75, 75), colour("widget-cover-default.png"))
        # Another song forgets it: its own refusal is logged once, and so is
        # the first song's when it plays again.
        write(MUSIC + "/b.png", "neither " * 4000)
        frames_pass(MUSIC + "/b.mp3")
        self.assertEqual(len(refusals(MUSIC + "/b.png", 1)), 1)
        frames_pass(MUSIC + "/a.mp3")
        self.assertEqual(len(refusals(junk, 2)), 2)
        # A picture put in the refused file's place is taken up.
        save_png(junk + ".part", (90, 90), (5, 250, 5))
        os.rename(junk + ".part", junk)
        self.assertTrue(self.canvas.wait_rgb(75, 75, (5, 250, 5)))

    def test_paused_song_shows_the_visual_and_the_play_button(self):
        write_status(MUSIC + "/a.mp3", state="paused", position=30, duration=120)
        self.assertTrue(self.canvas.wait_rgb(300, 60, colour("block-music-visual.png")))
        self.assertEqual(self.canvas.rgb(PLAY_PAUSE, BUTTONS_Y), colour("btn-play-n.png"))
        self.assertEqual(self.canvas.rgb(35, BAR_Y), colour("progress-slider-left-n.png"), "the bar still shows")
        write_status(MUSIC + "/a.mp3", state="playing")
        self.assertTrue(self.canvas.wait_rgb(PLAY_PAUSE, BUTTONS_Y, colour("btn-pause-n.png")))
        self.assertEqual(self.canvas.rgb(75, 75), colour("widget-cover-default.png"))

    def test_focus_follows_the_key_words(self):
        write_status(MUSIC + "/a.mp3", position=30, duration=120)
        self.assertTrue(self.canvas.wait_rgb(PLAY_PAUSE, BUTTONS_Y, colour("btn-pause-n.png")))

        def buttons():
            return [self.canvas.rgb(x, BUTTONS_Y) for x in (PREVIOUS, PLAY_PAUSE, NEXT)]

        prev_n, pause_n, next_n = colour("btn-prev-n.png"), colour("btn-pause-n.png"), colour("ic-next-n.png")
        steps = [
            ("enable", [prev_n, colour("btn-pause-f.png"), next_n]),
            ("left", [colour("btn-prev-f.png"), pause_n, next_n]),
            ("left", [prev_n, pause_n, colour("ic-next-f.png")]),
            ("right", [colour("btn-prev-f.png"), pause_n, next_n]),
            ("disable", [prev_n, pause_n, next_n]),
        ]
        for word, look in steps:
            self.overlay.send(word)
            self.assertTrue(wait_for(lambda: buttons() == look, 2.0), "after %s: %s" % (word, buttons()))
            self.canvas.settle()

        self.overlay.send("enable", "down")
        self.assertTrue(self.canvas.wait_rgb(300, BAR_Y, colour("progress-bg-f.png")))
        self.assertEqual(self.canvas.rgb(35, BAR_Y), colour("progress-slider-left-f.png"))
        self.assertEqual(buttons(), [prev_n, pause_n, next_n], "no button is focused on the bar")

        # The play-mode item below the bar has no picture of its own.
        self.overlay.send("down")
        self.assertTrue(self.canvas.wait_rgb(300, BAR_Y, colour("progress-bg-n.png")))
        self.overlay.send("down")
        self.assertTrue(self.canvas.wait_rgb(300, BAR_Y, colour("progress-bg-f.png")))
        # Two words in one read move nothing.
        self.overlay.send_raw(b"down\ndown\n")
        self.assertTrue(stays(lambda: self.canvas.rgb(300, BAR_Y) == colour("progress-bg-f.png")))

    def test_missing_status_shows_the_default_picture_and_a_broken_one_keeps_the_last(self):
        self.assertTrue(self.canvas.wait_rgb(5, 5, DEFAULT_PICTURE))
        self.assertEqual(self.canvas.rgb(PLAY_PAUSE, BUTTONS_Y), DEFAULT_PICTURE)
        write_status(MUSIC + "/a.mp3")
        self.assertTrue(self.canvas.wait_rgb(5, 5, BLOCK))
        shown = self.canvas.settle()
        write(STATUS, '{"filename": "/mnt/SDCARD/Music/b.mp3", "status": ')
        self.assertTrue(stays(lambda: self.canvas.snapshot() == shown))

        # While the system sleeps nothing is drawn.
        write(SUSPEND, "")
        write_status(MUSIC + "/a.mp3", state="paused")
        self.assertTrue(stays(lambda: self.canvas.snapshot() == shown))
        os.unlink(SUSPEND)
        self.assertTrue(self.canvas.wait_rgb(300, 60, colour("block-music-visual.png")))

    def test_theme_change_and_picture_dump(self):
        theme = "/mnt/SDCARD/Themes/Blue/skin/osdd_resource/"
        save_png(theme + "block4x2.png", (WIDTH, HEIGHT), (0, 0, 170, 255))
        save_png(theme + "music_default.png", (WIDTH, HEIGHT), (170, 0, 0, 255))
        write(THEME_FILE, theme)
        self.assertTrue(self.canvas.wait_rgb(5, 5, (170, 0, 0)), "the theme's picture while nothing plays")
        self.assertFalse(os.path.exists(THEME_FILE), "each theme file is read once")
        write_status(MUSIC + "/a.mp3")
        self.assertTrue(self.canvas.wait_rgb(5, 5, (0, 0, 170)), "the theme's background")
        self.assertEqual(self.canvas.rgb(PLAY_PAUSE, BUTTONS_Y), colour("btn-pause-n.png"),
                         "images the theme lacks come from the package")

        write("/tmp/dump_widget_surface", "")
        self.assertTrue(wait_for(lambda: not os.path.exists("/tmp/dump_widget_surface"), 2.0))
        data = read("/tmp/widget_surface.bmp", "rb")
        self.assertEqual(data[:2], b"BM")
        self.assertEqual(struct.unpack("<ii", data[18:26]), (WIDTH, HEIGHT))


@unittest.skipUnless(HAVE_FFMPEG, "ffmpeg is not installed")
class KeysTest(WidgetTest):
    """On the demo's sample songs, with the real tag reader and cover
    extractor and the stand-in player."""
    keep_music = True

    @classmethod
    def setUpClass(cls):
        shutil.rmtree(MUSIC, ignore_errors=True)
        subprocess.run([os.path.join(SOURCE_DIR, "tools/melodyd-demo"), "--prepare"], check=True, timeout=60)
        cls.songs = sorted(os.path.join(MUSIC, name) for name in os.listdir(MUSIC) if not name.endswith(".txt"))

    def setUp(self):
        super().setUp()
        install_player()
        ask({"cmd": "set_play_dir", "path": MUSIC})
        tell({"cmd": "play_file_in_dir", "path": self.songs[0]})
        self.assertTrue(wait_for(lambda: running_players() and os.path.exists(STATUS)), "no player")

    def tearDown(self):
        super().tearDown()
        end_players()

    def words(self):
        return [e["word"] for e in player_events("word")]

    def wait_words(self, expected):
        return wait_for(lambda: self.words() == expected, 2.0)

    def test_play_pause_and_seek(self):
        self.overlay.send("key_a")
        self.assertTrue(stays(lambda: self.words() == [], 0.3), "the widget is not active yet")
        self.overlay.send("enable", "key_a")
        self.assertTrue(self.wait_words(["pause"]), self.words())
        self.assertTrue(wait_for(lambda: json.loads(read(STATUS))["status"] == "paused"))
        self.overlay.send("key_a")
        self.assertTrue(self.wait_words(["pause", "play"]), self.words())
        self.overlay.send("down", "left", "right", "up", "right")
        self.assertTrue(self.wait_words(["pause", "play", "seek -5", "seek 5", "seek 5"]), self.words())

    def test_previous_and_next(self):
        self.overlay.send("enable", "left", "key_a")
        self.assertTrue(wait_for(lambda: player_starts()[-1]["args"][-1] == self.songs[-1]),
                        "previous wraps to the last song")
        self.overlay.send("right", "right", "key_a")
        self.assertTrue(wait_for(lambda: player_starts()[-1]["args"][-1] == self.songs[0]), "next wraps back")

    def test_the_extracted_cover_is_drawn(self):
        # "01 Low tone.mp3" carries a navy 120 x 120 picture, which the play
        # thread extracts before the song and the widget scales to 90 x 90.
        def navy(x, y):
            r, g, b = self.canvas.rgb(x, y)
            return r < 16 and g < 16 and 112 <= b <= 144
        self.assertTrue(wait_for(lambda: all(navy(x, y) for x, y in [(30, 30), (119, 119), (75, 75)]), 3.0),
                        self.canvas.rgb(75, 75))
        self.assertFalse(navy(29, 75) or navy(120, 75) or navy(75, 29) or navy(75, 120))

    def test_play_mode_item(self):
        self.overlay.send("enable", "down", "down")
        modes = []
        for _ in range(3):
            self.overlay.send("key_a")
            wait_for(lambda: ask({"cmd": "get_play_mode"})["mode"] != (modes[-1] if modes else 0), 2.0)
            modes.append(ask({"cmd": "get_play_mode"})["mode"])
        self.assertEqual(modes, [1, 2, 0])


class StartupTest(unittest.TestCase):
    def setUp(self):
        clean_state()
        system_log().clear()

    def start(self, config, **changes):
        config = dict(config, **changes)
        lay_package(config)
        return Server()

    def test_canvas_bound(self):
        server = self.start(package_config(), canvaswidth=512, canvasheight=512)
        try:
            self.assertEqual(os.path.getsize(CANVAS), 1048576)
            canvas = Canvas(width=512, height=512)
            self.assertTrue(canvas.wait_rgb(5, 5, DEFAULT_PICTURE))
            canvas.close()
            self.assertTrue(system_log().has("view_thread start"))
        finally:
            server.stop()

        os.unlink(CANVAS)
        system_log().clear()
        server = self.start(package_config(), canvaswidth=5, canvasheight=52429)  # 1,048,580 bytes
        try:
            self.assertTrue(system_log().has("cmdfile = " + COMMAND_FIFO))
            self.assertFalse(os.path.exists(CANVAS), "no canvas")
            overlay = Overlay()
            overlay.send("enable")
            self.assertTrue(system_log().has("enable"), "the command thread runs without a canvas")
            overlay.close()
            self.assertFalse(any("view_thread start" in line for line in system_log().all()))
        finally:
            server.stop()

    def test_configuration_without_frame_rate_uses_the_defaults(self):
        config = package_config()
        del config["canvasfps"]
        config.update(canvasv="/tmp/orvani_music/other", canvaswidth=100, canvasheight=100)
        lay_package(config)
        server = Server()
        try:
            self.assertEqual(os.path.getsize(CANVAS), WIDTH * HEIGHT * 4)
            self.assertFalse(os.path.exists("/tmp/orvani_music/other"))
            self.assertFalse(os.path.exists(COMMAND_FIFO), "no command FIFO")
        finally:
            server.stop()

    def test_files_are_made_safely(self):
        os.makedirs("/tmp/orvani_music", exist_ok=True)
        os.chmod("/tmp/orvani_music", 0o777)
        write("/tmp/victim", "keep me")
        os.symlink("/tmp/victim", CANVAS)
        os.symlink("/tmp/victim", COMMAND_FIFO)
        lay_package()
        server = Server()
        try:
            self.assertEqual(read("/tmp/victim"), "keep me")
            self.assertEqual(stat.S_IMODE(os.lstat("/tmp/orvani_music").st_mode), 0o755)
            canvas, fifo = os.lstat(CANVAS), os.lstat(COMMAND_FIFO)
            self.assertTrue(stat.S_ISREG(canvas.st_mode))
            self.assertEqual(stat.S_IMODE(canvas.st_mode), 0o644)
            self.assertTrue(stat.S_ISFIFO(fifo.st_mode))
            self.assertEqual(stat.S_IMODE(fifo.st_mode), 0o600)
        finally:
            server.stop()

    def test_restart_keeps_the_overlays_mapping_and_quit_needs_no_overlay(self):
        lay_package()
        server = Server()
        canvas = Canvas()
        try:
            self.assertTrue(canvas.wait_rgb(5, 5, DEFAULT_PICTURE))
            started = time.monotonic()
            self.assertEqual(server.quit(), 0)
            self.assertLess(time.monotonic() - started, 1.5, "nobody opened the FIFO, yet shutdown is quick")
            write_status(MUSIC + "/a.mp3")
            server = Server()
            # The mapping made before the restart shows the new server's frames.
            self.assertTrue(canvas.wait_rgb(5, 5, BLOCK))
            self.assertEqual(len(canvas.snapshot()), WIDTH * HEIGHT * 4)
        finally:
            canvas.close()
            server.stop()


if __name__ == "__main__":
    require_sandbox()
    unittest.main()
