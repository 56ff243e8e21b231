"""orvani_osdd's quick menu on the real daemon: widget packages and the
layout, their placement, the show and hide requests, the fade, the grab,
moves, OK and cancel on a gamepad FIFO, widget programs and their values, and
keywatchd's combination opening it."""
import json
import os
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from osd_support import Osdd, layer, layer_sets, reset, wait_for, write  # noqa: E402
from orvani_sandbox import HOST_STATE, set_slot  # noqa: E402
import kw_support  # noqa: E402
import png_io  # noqa: E402

HOME = "/usr/orvani/osd"
WIDGETS = HOME + "/widgets"
SHOW, HIDE = "/tmp/show_osdd", "/tmp/hide_osdd"
SHOW_UP = "/tmp/orvani_osd/osdd_show_up"
HELD = "/tmp/orvani_osd/keypressedcount"
GRAB = "/tmp/orvani_inputd/grab"
HOST_GRAB = HOST_STATE + "/evdev/event0.grab"
EV_SYN, EV_KEY, EV_ABS = 0, 1, 3
OK_BUTTON, BACK_BUTTON = 305, 304


def package(name, **config):
    folder = os.path.join(WIDGETS, name)
    os.makedirs(folder, exist_ok=True)
    config.setdefault("package", name)
    write(folder + "/config.json", json.dumps(config))
    return folder


def recording_program(folder, name, status=None, script=""):
    """A package program that records its arguments in /tmp/runs."""
    path = os.path.join(folder, name)
    write(path, "#!/bin/sh\necho \"%s $*\" >> /tmp/runs\n%s" % (os.path.basename(folder), script))
    os.chmod(path, 0o644)  # the daemon makes it executable itself
    return path


def runs():
    """The program runs since start: the launch programs' own runs at start
    (without argument) are left out."""
    lines = open("/tmp/runs").read().splitlines() if os.path.exists("/tmp/runs") else []
    return [line for line in lines if not line.endswith(" ")]


def start_runs():
    lines = open("/tmp/runs").read().splitlines() if os.path.exists("/tmp/runs") else []
    return sorted(line for line in lines if line.endswith(" "))


def layout(*names):
    write(HOME + "/osdlayout.json", json.dumps({"widgetlist": [{"package": n} for n in names]}))


def clean():
    reset()
    kw_support.reset_between_tests()
    shutil.rmtree(WIDGETS, ignore_errors=True)
    for path in (HOME + "/osdlayout.json", "/tmp/runs", HOST_GRAB):
        if os.path.exists(path):
            os.unlink(path)


class Pad(kw_support.InputDevice):
    def release(self, code):
        self.send((EV_KEY, code, 1), (EV_SYN, 0, 0))
        self.send((EV_KEY, code, 0), (EV_SYN, 0, 0))

    def hat(self, axis, value):
        code = 16 if axis == "x" else 17
        self.send((EV_ABS, code, value), (EV_SYN, 0, 0), (EV_ABS, code, 0), (EV_SYN, 0, 0))


class Placement(unittest.TestCase):
    def test_packages_placed_on_the_grid(self):
        # sizes in layout order -> expected start cells (-1: not placed)
        cases = [
            ([(2, 2), (4, 1), (1, 1), (1, 1)], [0, 2, 6, 7]),
            ([(2, 2), (4, 2)], [0, 2]),
            ([(2, 2)] * 4 + [(4, 1)], [0, 2, 4, 6, 16]),
            ([(5, 1), (1, 1)], [-1, 0]),
            ([(4, 2)] * 4 + [(1, 2)], [0, 4, 16, 20, -1]),
            ([(0, 1), (1, 3), (3, 1)], [-1, -1, 0]),
        ]
        for sizes, starts in cases:
            with self.subTest(sizes=sizes):
                clean()
                names = []
                for i, (w, h) in enumerate(sizes):
                    package("w%d" % i, type="static", gridwidth=w, gridheight=h)
                    names.append("w%d" % i)
                layout(*names)
                with Osdd() as osd:
                    for name, start in zip(names, starts):
                        if start < 0:
                            self.assertTrue(osd.logged("skip:%s, slot=-1" % name), osd.output())
                            continue
                        col, row = start % 8, start // 8
                        w, h = sizes[names.index(name)]
                        line = "insert:slot=%d\t [%d, %d, %d, %d] \t %s" % (start, col * 140 + 80, row * 140 + 90,
                                                                             w * 140 - 20, h * 140 - 20, name)
                        self.assertTrue(osd.logged(line), (line, osd.output()))
                    self.assertTrue(osd.logged("%d widgets loaded" % len(sizes)))

    def test_packages_and_layout_that_are_refused(self):
        clean()
        package("good", type="toggle", gridwidth=1, gridheight=1)
        package("weird", type="button", gridwidth=1, gridheight=1)
        package("noname", type="toggle", package="", gridwidth=1, gridheight=1)
        os.makedirs(WIDGETS + "/.hidden")
        write(WIDGETS + "/.hidden/config.json", json.dumps({"type": "toggle", "package": "hidden"}))
        os.makedirs(WIDGETS + "/broken")
        write(WIDGETS + "/broken/config.json", "{not json")
        layout("weird", "hidden", "good", "missing", "good")
        with Osdd() as osd:
            self.assertTrue(osd.logged("!!!!!!! [missing] not found !!!!!!!"))
            self.assertTrue(osd.logged("!!!!!!! [weird] not found !!!!!!!"))
            self.assertTrue(osd.logged("!!!!!!! [hidden] not found !!!!!!!"))
            # The same package listed twice is shown twice.
            self.assertTrue(osd.logged("insert:slot=0\t [80, 90, 120, 120] \t good"))
            self.assertTrue(osd.logged("insert:slot=1\t [220, 90, 120, 120] \t good"))
            self.assertTrue(osd.logged("2 widgets loaded"))


    def test_a_layout_that_shows_nothing_says_why(self):
        # the layout file's content (None: none there, a folder: a folder
        # in its place) -> the reason logged
        cases = [(None, "No such file or directory"), ("", "empty or unreadable"), ("{not json", "no JSON object"),
                 ('{"widgets":[{"package":"good"}]}', 'no "widgetlist" array'),
                 ('{"widgetlist":{"package":"good"}}', 'no "widgetlist" array'), ("a folder", "no regular file")]
        for content, reason in cases:
            with self.subTest(content=content):
                clean()
                package("good", type="toggle", gridwidth=1, gridheight=1)
                if content == "a folder":
                    os.makedirs(HOME + "/osdlayout.json")
                elif content is not None:
                    write(HOME + "/osdlayout.json", content)
                try:
                    with Osdd() as osd:
                        line = "layout %s/osdlayout.json: %s, no widget shown" % (HOME, reason)
                        self.assertTrue(osd.logged(line), osd.output())
                        self.assertTrue(osd.logged("0 widgets loaded"))
                finally:
                    if content == "a folder":
                        os.rmdir(HOME + "/osdlayout.json")
        # A layout of no entries is a layout: nothing to say.
        clean()
        layout()
        with Osdd() as osd:
            self.assertEqual(osd.logged("layout " + HOME), [])


class QuickMenu(unittest.TestCase):
    def setUp(self):
        clean()
        slider = package("vol", type="slider", gridwidth=4, gridheight=1, launch="run.sh",
                         status="/tmp/vol_status")
        recording_program(slider, "run.sh", script='[ -n "$1" ] && echo "4/10" > /tmp/vol_status\n')
        write("/tmp/vol_status", "3/10\n")
        toggle = package("wifi", type="toggle", gridwidth=1, gridheight=1, launch="run.sh",
                         status="/tmp/wifi_status", icon0="off.png", icon1="on.png")
        # The switch takes a moment after its program returns: the value is read
        # again 100 ms after the run, which sees it.
        recording_program(toggle, "run.sh", script='[ "$1" = toggle ] && (sleep 0.04; echo 1 > /tmp/wifi_status) &\n')
        png_io.write_solid(toggle + "/off.png", 60, 60, (200, 0, 0, 255))
        png_io.write_solid(toggle + "/on.png", 60, 60, (0, 200, 0, 255))
        write("/tmp/wifi_status", "0\n")
        package("wide", type="static", gridwidth=2, gridheight=2)
        layout("vol", "wifi", "wide")
        self.pad = Pad("event0")
        self.osd = Osdd()

    def tearDown(self):
        alive = self.osd.alive()
        self.osd.stop()
        self.pad.close()
        self.assertTrue(alive)

    def open_menu(self):
        # Each placed widget's launch program ran once at start, without argument.
        self.assertTrue(wait_for(lambda: start_runs() == ["vol ", "wifi "], 10), start_runs())
        write(SHOW, "")
        self.assertTrue(wait_for(lambda: os.path.exists(GRAB), 10), self.osd.output())
        self.assertTrue(wait_for(lambda: layer_sets(2)[-1]["alpha_value"] == "255", 10))

    def command(self, text):
        before = len(self.osd.logged("osd event:"))
        if text == "ok":
            self.pad.release(OK_BUTTON)
        elif text == "back":
            self.pad.release(BACK_BUTTON)
        else:
            axis, value = {"up": ("y", -1), "down": ("y", 1), "left": ("x", -1), "right": ("x", 1)}[text]
            self.pad.hat(axis, value)
        self.assertTrue(self.osd.wait_logged("osd event:", before + 1), self.osd.output())
        time.sleep(0.1)

    def test_show_waits_for_held_keys_fades_in_grabs_and_hides(self):
        write(HELD, "2\n")
        write(SHOW, "")
        time.sleep(0.5)
        self.assertTrue(os.path.exists(SHOW))
        self.assertFalse(os.path.exists(SHOW_UP))
        mark = len(layer_sets(2))
        os.unlink(HELD)
        self.assertTrue(wait_for(lambda: os.path.exists(SHOW_UP), 10))
        shown = time.monotonic()
        self.assertTrue(wait_for(lambda: os.path.exists(GRAB), 10))
        self.assertGreater(time.monotonic() - shown, 0.05)
        self.assertEqual(open(GRAB).read(), "1\n")
        self.assertFalse(os.path.exists(SHOW))
        self.assertEqual(open(HOST_GRAB).read().strip(), str(self.osd.pid))
        self.assertTrue(wait_for(lambda: layer_sets(2)[-1]["alpha_value"] == "255", 10))
        alphas = [int(s["alpha_value"]) for s in layer_sets(2)[mark:]]
        self.assertEqual(alphas, [255 * i // 15 for i in range(15)] + [255])
        img = layer("menu")
        self.assertGreater(img.getpixel((20, 20))[3], 150)  # the backdrop
        self.assertTrue(self.osd.daemon.output().count("grab ret=0") >= 1, self.osd.daemon.output())
        # Hide request: alpha 0 at once, the grab gone, the flag 200 ms later.
        write(HIDE, "")
        self.assertTrue(wait_for(lambda: not os.path.exists(GRAB), 10))
        self.assertTrue(os.path.exists(SHOW_UP))
        self.assertFalse(os.path.exists(HOST_GRAB))
        self.assertEqual(layer_sets(2)[-1]["alpha_value"], "0")
        self.assertTrue(wait_for(lambda: not os.path.exists(SHOW_UP), 10))
        self.assertFalse(os.path.exists(HIDE))

    def test_a_key_pressed_while_the_menu_fades_in_is_released_before_the_grab(self):
        # keywatchd writes the held-key count at the press; a release taken
        # under the grab would never reach the game. The press lands in the
        # 100 ms between the show and the grab.
        for attempt in range(5):
            self.assertTrue(wait_for(lambda: not os.path.exists(GRAB) and not os.path.exists(SHOW_UP), 10))
            write(SHOW, "")
            self.assertTrue(wait_for(lambda: not os.path.exists(SHOW), 10, interval=0.0005))
            write(HELD, "1\n")
            held_at = os.stat(HELD).st_mtime_ns
            waited = lambda: self.osd.logged("keys held, the grab waits")  # noqa: E731
            self.assertTrue(wait_for(lambda: waited() or os.path.exists(GRAB), 10))
            if waited():
                break
            # The grab came first: the press was too late to count, unless
            # the grab followed it by far more than a pass.
            self.assertLess(os.stat(GRAB).st_mtime_ns - held_at, 50_000_000, "grabbed while a key was held")
            write(HIDE, "")
            os.unlink(HELD)
        else:
            self.skipTest("the press never landed before the grab")
        # Two toasts taken: whole passes went by with the key held, no grab.
        from osd_support import TOAST, post
        for i in range(2):
            post(message="pass %d" % i, duration=100)
            self.assertTrue(wait_for(lambda: not os.path.exists(TOAST), 10))
        self.assertFalse(os.path.exists(GRAB))
        os.unlink(HELD)
        self.assertTrue(wait_for(lambda: os.path.exists(GRAB), 10), self.osd.output())

    def test_slider_fill_activation_and_its_program(self):
        self.open_menu()
        # The value is read about once a second while the menu shows.
        bar_y = 90 + 60  # the 4x1 slider at 80, 90, 540 x 120; the bar 30 high, centred

        def filled(length):
            img = layer("menu")
            return max(img.getpixel((80 + length - 10, bar_y))[:3]) > 120 and \
                max(img.getpixel((80 + length + 10, bar_y))[:3]) < 60

        # Before the first update the value is empty: 50/100 gives 207 pixels.
        # 3/10: 3 x 385 / 10 + 15 = 130 pixels of the foreground from x 80.
        # The first read runs the widget's program and redraws the menu: under
        # ThreadSanitizer on a busy machine a frame of the menu alone has
        # taken a second, hence the long bound.
        self.assertTrue(wait_for(lambda: filled(130), 20), self.osd.output())
        self.command("right")  # not active: the focus moves to the toggle
        self.command("left")  # and back
        self.assertEqual(runs(), [])
        self.command("ok")  # activates the slider
        self.command("right")
        self.assertTrue(wait_for(lambda: runs() == ["vol 1"], 10), runs())
        self.command("up")  # nothing while active
        self.command("left")
        self.assertTrue(wait_for(lambda: runs() == ["vol 1", "vol 0"], 10), runs())
        # 4/10 after the program ran: 169 pixels.
        self.assertTrue(wait_for(lambda: filled(169), 10))
        self.command("back")  # deactivates only
        self.assertTrue(os.path.exists(GRAB))
        self.command("back")  # closes
        self.assertTrue(wait_for(lambda: not os.path.exists(GRAB), 10))
        self.assertTrue(wait_for(lambda: not os.path.exists(SHOW_UP), 10))

    def test_toggle_runs_its_program_and_shows_its_status(self):
        self.open_menu()
        self.command("right")
        self.assertTrue(self.osd.logged("move start=4, col=4, row=0, show[1]"), self.osd.output())
        centre = (640 + 60, 90 + 60)  # the 1x1 toggle at cell 4
        self.assertEqual(layer("menu").getpixel(centre)[:3], (200, 0, 0))
        self.command("ok")
        self.assertTrue(wait_for(lambda: runs() == ["wifi toggle"], 10), runs())
        self.assertTrue(self.osd.wait_logged("get value:"))
        self.assertTrue(self.osd.logged("get value:1\n, /tmp/wifi_status"), self.osd.logged("get value:"))
        self.assertTrue(wait_for(lambda: layer("menu").getpixel(centre)[:3] == (0, 200, 0), 10))
        # Right from the toggle: the static widget; right again wraps to the
        # empty cells, which leave the focus where it is.
        self.command("right")
        self.assertTrue(self.osd.logged("move start=5, col=5, row=0, show[2]"))
        self.command("down")
        self.assertTrue(self.osd.logged("move start=21, col=5, row=2, show[-1]"))
        self.command("left")
        self.assertTrue(self.osd.logged("move start=4, col=4, row=0, show[1]"))

    def test_swapped_confirm_button_closes_on_ok(self):
        set_slot(19, 1)
        self.open_menu()
        self.command("ok")
        self.assertTrue(wait_for(lambda: not os.path.exists(GRAB), 10))
        self.assertEqual(runs(), [])

    def test_pad_that_comes_while_grabbed_is_grabbed_too(self):
        self.open_menu()
        second = Pad("event1")
        try:
            self.assertTrue(wait_for(lambda: os.path.exists(HOST_STATE + "/evdev/event1.grab"), 3),
                            self.osd.output())
            before = len(self.osd.logged("osd event:"))
            second.release(OK_BUTTON)
            self.assertTrue(self.osd.wait_logged("osd event:", before + 1))
            write(HIDE, "")
            self.assertTrue(wait_for(lambda: not os.path.exists(HOST_STATE + "/evdev/event1.grab"), 10))
        finally:
            second.close()

    def test_fade_slows_to_a_step_a_second_while_suspended(self):
        mark = len(layer_sets(2))
        write(SHOW, "")
        self.assertTrue(wait_for(lambda: len(layer_sets(2)) > mark, 10))
        write("/tmp/system_suspend", "")
        started = len(layer_sets(2))
        time.sleep(1.5)
        steps = layer_sets(2)[started:]
        self.assertLessEqual(len(steps), 3, steps)
        self.assertNotEqual(layer_sets(2)[-1]["alpha_value"], "255")
        os.unlink("/tmp/system_suspend")
        self.assertTrue(wait_for(lambda: layer_sets(2)[-1]["alpha_value"] == "255", 10))

    def test_theme_change_reloads_the_menu_images(self):
        theme = "/mnt/SDCARD/Themes/Green/skin/osdd_resource"
        os.makedirs(theme, exist_ok=True)
        png_io.write_solid(theme + "/bg.png", 1280, 720, (0, 120, 0, 255))
        from osd_support import post_raw
        post_raw(theme, "/tmp/orvani_osd/theme_file")
        self.assertTrue(self.osd.wait_logged("osd_ui_load_pic load " + theme + "/bg.png"), self.osd.output())
        self.open_menu()
        self.assertTrue(wait_for(lambda: layer("menu").getpixel((20, 20)) == (0, 120, 0, 255), 10))

    def test_a_half_transparent_image_shows_as_it_is(self):
        # Over a clear backdrop, half-transparent white over black is mid grey.
        theme = "/mnt/SDCARD/Themes/Clear/skin/osdd_resource"
        os.makedirs(theme, exist_ok=True)
        png_io.write_solid(theme + "/bg.png", 1280, 720, (0, 0, 0, 0))
        png_io.write_solid(theme + "/block1x1.png", 120, 120, (0, 0, 0, 0))
        png_io.write_solid(WIDGETS + "/wifi/off.png", 60, 60, (255, 255, 255, 128))
        from osd_support import layer_png
        self.osd.stop()  # the widget's images are read at start
        write("/tmp/orvani_osd/theme_file", theme)
        os.unlink("/tmp/runs")
        self.osd = Osdd()
        self.open_menu()
        png_io.write_solid("/tmp/black.png", 1280, 720, (0, 0, 0, 255))
        centre = (640 + 60, 90 + 60)
        self.assertTrue(wait_for(lambda: abs(layer("menu").getpixel(centre)[3] - 128) <= 2, 10), (layer("menu").getpixel(centre), layer("menu").getpixel((20, 20))))
        grey = layer_png(over="/tmp/black.png").getpixel(centre)[:3]
        self.assertTrue(all(abs(c - 128) <= 3 for c in grey), grey)

    def test_events_while_hidden_are_dropped(self):
        # Queued before the menu shows: never a command.
        self.pad.release(OK_BUTTON)
        self.pad.hat("x", 1)
        self.open_menu()
        time.sleep(0.4)
        self.assertEqual(self.osd.logged("osd event:"), [])
        self.command("right")
        self.assertEqual(len(self.osd.logged("osd event:")), 1)


def running(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class HangingUpdate(unittest.TestCase):
    def setUp(self):
        clean()
        folder = package("stuck", type="static", gridwidth=1, gridheight=1, update="update.sh")
        # Each run records itself and the child it waits on, and never ends.
        write(folder + "/update.sh", "#!/bin/sh\nsleep 30 &\necho $$ $! >> /tmp/runs\nwait\n")
        os.chmod(folder + "/update.sh", 0o755)
        layout("stuck")
        self.osd = Osdd()

    def tearDown(self):
        alive = self.osd.alive()
        self.osd.stop()
        self.assertTrue(alive)

    def test_a_hanging_update_program_freezes_nothing_and_is_ended(self):
        def runs_started():
            lines = open("/tmp/runs").read().splitlines() if os.path.exists("/tmp/runs") else []
            return [tuple(int(n) for n in line.split()) for line in lines]

        write(SHOW, "")
        self.assertTrue(wait_for(lambda: os.path.exists(GRAB), 10), self.osd.output())
        self.assertTrue(wait_for(runs_started, 10))
        first, child = runs_started()[0]
        # While it hangs (the menu shows, updates are due each second) no
        # second run starts beside it; after 3 s it is ended with its child.
        most = 0
        while running(first):
            most = max(most, len(runs_started()))
            time.sleep(0.05)
        self.assertEqual(most, 1)
        self.assertTrue(self.osd.logged("update.sh did not end within 3000 ms, stopped"), self.osd.output())
        self.assertTrue(wait_for(lambda: not running(child), 3), "its child was left running")
        # The next run hangs too; the hide request is answered meanwhile.
        self.assertTrue(wait_for(lambda: len(runs_started()) > 1, 10))
        second = runs_started()[1][0]
        write(HIDE, "")
        self.assertTrue(wait_for(lambda: not os.path.exists(GRAB), 10))
        self.assertTrue(running(second), "the hide waited for the program's end")


def hanging_program(folder, name):
    """A launch program that ends at once on its first run (the one at start)
    and hangs on every later one, recording "PID CHILD ARGUMENT" in
    /tmp/runs."""
    calls = "/tmp/calls_" + os.path.basename(folder)
    write(folder + "/" + name, "#!/bin/sh\necho x >> %s\n[ $(wc -l < %s) -ge 2 ] || exit 0\n"
          "sleep 30 &\necho \"$$ $! $1\" >> /tmp/runs\nwait\n" % (calls, calls))
    if os.path.exists(calls):
        os.unlink(calls)


def hung_runs():
    if not os.path.exists("/tmp/runs"):
        return []
    with open("/tmp/runs") as f:
        lines = f.read().splitlines()
    return [(int(line.split()[0]), int(line.split()[1]), " ".join(line.split()[2:])) for line in lines]


class HangingPress(unittest.TestCase):
    """A widget program run by a key that hangs: the keys, B, the hide
    request and the toasts go on meanwhile."""

    def setUp(self):
        clean()
        self.pad = Pad("event0")
        self.osd = None

    def tearDown(self):
        self.pad.close()
        if self.osd:
            self.osd.stop()

    def show(self):
        write(SHOW, "")
        self.assertTrue(wait_for(lambda: os.path.exists(GRAB), 10), self.osd.output())

    def hide(self):
        write(HIDE, "")
        self.assertTrue(wait_for(lambda: not os.path.exists(GRAB), 10), self.osd.output())

    def key(self, code, logged="osd event:"):
        before = len(self.osd.logged(logged))
        if isinstance(code, tuple):
            self.pad.hat(*code)
        else:
            self.pad.release(code)
        self.assertTrue(self.osd.wait_logged(logged, before + 1), self.osd.output())

    def test_a_hanging_toggle_program_freezes_nothing_waits_its_turn_and_is_ended(self):
        from osd_support import TOAST, post
        folder = package("stuck", type="toggle", gridwidth=1, gridheight=1, launch="run.sh",
                         status="/tmp/stuck_status")
        hanging_program(folder, "run.sh")
        write("/tmp/stuck_status", "0\n")
        layout("stuck")
        self.osd = Osdd()
        self.show()
        self.key(OK_BUTTON)
        self.assertTrue(wait_for(hung_runs, 10), self.osd.output())
        first, child, argument = hung_runs()[0]
        self.assertEqual(argument, "toggle")
        # A second OK waits for the first run instead of starting beside it.
        self.key(OK_BUTTON, "the key waits for it")
        # While it hangs: a toast shows, B closes the menu, the menu opens
        # again and the hide request closes it.
        drawn = len(self.osd.logged("osd_msg_update"))
        post(message="while it hangs", duration=5000)
        self.key(BACK_BUTTON, "handle_cancel")
        self.assertTrue(wait_for(lambda: not os.path.exists(GRAB), 10), self.osd.output())
        self.assertTrue(wait_for(lambda: not os.path.exists(TOAST), 10))
        self.assertTrue(self.osd.drawn(drawn + 1), self.osd.output())
        self.show()
        self.hide()
        self.assertTrue(running(first), "the loop waited for the program's end")
        most = 0
        while running(first):
            most = max(most, len(hung_runs()))
            time.sleep(0.05)
        self.assertEqual(most, 1)
        self.assertTrue(self.osd.logged("stuck/run.sh did not end within 3000 ms, stopped"), self.osd.output())
        self.assertTrue(wait_for(lambda: not running(child), 3), "its child was left running")
        # Then, in the order of the keys: the value read after the run, and
        # the waiting key's run.
        self.assertTrue(wait_for(lambda: len(hung_runs()) == 2, 10), self.osd.output())
        lines = self.osd.log.lines(pid=self.osd.pid)
        ended = [i for i, line in enumerate(lines) if "did not end within" in line]
        read = [i for i, line in enumerate(lines) if "get value:0\n, /tmp/stuck_status" in line]
        self.assertTrue(ended and read and ended[0] < read[0], lines[-20:])
        second, second_child, argument = hung_runs()[1]
        self.assertEqual(argument, "toggle")
        # Stopping the daemon ends the run that goes on, with its child.
        self.assertTrue(self.osd.alive())
        self.osd.stop()
        self.assertTrue(wait_for(lambda: not running(second) and not running(second_child), 3),
                        "a run outlived the daemon")

    def test_a_key_waits_for_the_widgets_update_run(self):
        folder = package("both", type="static", gridwidth=1, gridheight=1, update="update.sh", launch="run.sh")
        write(folder + "/update.sh", "#!/bin/sh\necho $$ >> /tmp/updates\nexec sleep 30\n")
        os.chmod(folder + "/update.sh", 0o755)
        # Its first line comes from the run at start.
        write(folder + "/run.sh", "#!/bin/sh\necho x >> /tmp/presses\n")
        for path in ("/tmp/updates", "/tmp/presses"):
            if os.path.exists(path):
                os.unlink(path)
        layout("both")

        def lines(path):
            if not os.path.exists(path):
                return []
            with open(path) as f:
                return f.read().splitlines()

        self.osd = Osdd()
        self.assertTrue(wait_for(lambda: len(lines("/tmp/presses")) == 1, 10))
        self.show()
        self.assertTrue(wait_for(lambda: lines("/tmp/updates"), 10), self.osd.output())
        update = int(lines("/tmp/updates")[0])
        self.key(OK_BUTTON, "the key waits for it")
        presses = 1
        while running(update):
            presses = max(presses, len(lines("/tmp/presses")))
            time.sleep(0.05)
        self.assertEqual(presses, 1, "the key's run started beside the update run")
        self.assertTrue(self.osd.logged("update.sh did not end within 3000 ms, stopped"), self.osd.output())
        self.assertTrue(wait_for(lambda: len(lines("/tmp/presses")) == 2, 10), self.osd.output())

    def test_hanging_slider_and_static_programs_leave_the_hide_request_answered(self):
        slider = package("level", type="slider", gridwidth=4, gridheight=1, launch="run.sh",
                         status="/tmp/level_status")
        hanging_program(slider, "run.sh")
        static = package("info", type="static", gridwidth=1, gridheight=1, launch="run.sh")
        hanging_program(static, "run.sh")
        layout("level", "info")
        self.osd = Osdd()
        # (keys from the first shown widget, the argument of the hanging run)
        cases = [([OK_BUTTON, ("x", 1)], "1"), ([OK_BUTTON, ("x", -1)], "0"), ([("x", 1), OK_BUTTON], "")]
        for keys, argument in cases:
            with self.subTest(keys=keys):
                self.show()
                count = len(hung_runs())
                for key in keys:
                    self.key(key)
                self.assertTrue(wait_for(lambda: len(hung_runs()) > count, 10), self.osd.output())
                pid, _, run_argument = hung_runs()[-1]
                self.assertEqual(run_argument, argument)
                self.hide()
                self.assertTrue(running(pid), "the hide waited for the program's end")
                # Each widget runs one program at a time: wait for this one.
                self.assertTrue(wait_for(lambda: not running(pid), 10))
                self.assertTrue(self.osd.wait_logged("did not end within", len(hung_runs())), self.osd.output())
        self.assertTrue(self.osd.alive())


class AppWidget(unittest.TestCase):
    CMD, CANVAS = "/tmp/app_cmd", "/tmp/app_canvas"

    def setUp(self):
        clean()
        for path in (self.CMD, self.CANVAS):
            if os.path.exists(path):
                os.unlink(path)
        self.pad = Pad("event0")

    def tearDown(self):
        self.pad.close()

    def app(self, width, height, bpp=32, file_bytes=None, colour=b"\xff\x00\x00\xff"):
        package("app", type="app", gridwidth=2, gridheight=1, cmd=self.CMD, canvasv=self.CANVAS,
                canvaswidth=width, canvasheight=height, canvasbpp=bpp)
        layout("app")
        size = width * height * (2 if bpp == 16 else 4) if file_bytes is None else file_bytes
        with open(self.CANVAS, "wb") as f:
            f.write(colour * (size // 4) + b"\0" * (size % 4))

    def test_canvas_is_mapped_only_when_it_fits(self):
        # width, height, bits, bytes in the file, mapped
        cases = [(512, 512, 32, None, True), (1, 262145, 32, None, False), (100, 100, 24, None, False),
                 (100, 100, 16, None, True), (260, 120, 32, 260 * 120 * 4 - 1, False), (-4, 10, 32, 0, False)]
        for width, height, bpp, file_bytes, mapped in cases:
            with self.subTest(size=(width, height, bpp, file_bytes)):
                clean()
                self.app(width, height, bpp, file_bytes)
                with Osdd() as osd:
                    self.assertEqual(bool(osd.logged("virtual canvas=")), mapped, osd.output())

    def test_key_words_through_the_fifo_and_the_canvas_on_screen(self):
        self.app(260, 120)
        os.mkfifo(self.CMD)
        reader = os.open(self.CMD, os.O_RDONLY | os.O_NONBLOCK)
        words = []

        def received(word):
            try:
                words.extend(os.read(reader, 4096).decode().splitlines())
            except BlockingIOError:
                pass
            return word in words

        try:
            with Osdd() as osd:
                write(SHOW, "")
                self.assertTrue(wait_for(lambda: os.path.exists(GRAB), 10))
                # The canvas at the widget's corner (80, 90): blue.
                self.assertTrue(wait_for(lambda: layer("menu").getpixel((90, 100))[:3] == (0, 0, 255), 10))
                steps = [(OK_BUTTON, "enable"), (("x", 1), "right"), (OK_BUTTON, "key_a"), (BACK_BUTTON, "disable"),
                         (OK_BUTTON, "enable")]
                for step, word in steps:
                    words.clear()
                    if isinstance(step, tuple):
                        self.pad.hat(*step)
                    else:
                        self.pad.release(step)
                    self.assertTrue(wait_for(lambda: received(word), 10), (word, words, osd.output()))
                # Hiding deactivates the active app widget.
                words.clear()
                write(HIDE, "")
                self.assertTrue(wait_for(lambda: received("disable"), 10), words)
                self.assertTrue(osd.logged("write cmd enable\n to /tmp/app_cmd"))
        finally:
            os.close(reader)

    def test_fifo_without_reader_neither_hangs_nor_ends_the_daemon(self):
        self.app(260, 120)
        os.mkfifo(self.CMD)
        with Osdd() as osd:
            self.assertTrue(osd.logged("can not open cmd:/tmp/app_cmd"))
            write(SHOW, "")
            self.assertTrue(wait_for(lambda: os.path.exists(GRAB), 10))
            self.pad.release(OK_BUTTON)
            self.assertTrue(osd.wait_logged("write cmd enable\n to /tmp/app_cmd (-1), return -1"), osd.output())
            # A reader now: the open is tried again at the next word.
            reader = os.open(self.CMD, os.O_RDONLY | os.O_NONBLOCK)
            try:
                self.pad.hat("y", 1)
                self.assertTrue(wait_for(lambda: b"down" in os.read(reader, 100) if osd.logged("write cmd down")
                                         else False, 3), osd.output())
            finally:
                os.close(reader)
            self.assertTrue(osd.alive())


class WithKeywatchd(unittest.TestCase):
    def setUp(self):
        clean()
        package("t", type="toggle", gridwidth=1, gridheight=1)
        layout("t")

    def test_combination_opens_the_menu_and_the_grab_keeps_keys_from_keywatchd(self):
        write("/tmp/orvani_osd/hotkeyshow", "MENU+SELECT")
        with kw_support.Keywatchd(divisor=20) as kw:
            with Osdd() as osd:
                kw.wait_logged("keywatchd dim seconds")
                started = time.monotonic()
                for key, value in (("MENU", 1), ("SELECT", 1), ("SELECT", 0), ("MENU", 0)):
                    kw.dev.key(key, value)
                    time.sleep(0.03)
                self.assertTrue(wait_for(lambda: os.path.exists(GRAB), 10), kw.output() + osd.output())
                self.assertLess(time.monotonic() - started, 2.0)
                # Grabbed: the volume key reaches the quick menu's reader, not keywatchd.
                volume = kw_support.slots()[0]
                kw.dev.tap("VOLUP")
                time.sleep(0.5)
                self.assertEqual(kw_support.slots()[0], volume)
                osd.wait_logged("button", 1)
                write(HIDE, "")
                self.assertTrue(wait_for(lambda: not os.path.exists(GRAB), 10))
                time.sleep(0.2)
                kw.dev.tap("VOLUP")
                self.assertTrue(wait_for(lambda: kw_support.slots()[0] == volume + 1, 10), kw.output())
                self.assertTrue(kw.alive() and osd.alive())


if __name__ == "__main__":
    unittest.main()
