"""The stick calibration window through the real menu, headless: frames
from the test's pseudo-terminals at /dev/ttyS3 and /dev/ttyS4, the window
reached from a restored stack of type 41 and from the System page, both
sticks live, a calibration of each stick (with and without the
confirm-button swap), a cancelled one, the file written and then used by
the stick daemon."""
import math
import os
import subprocess
import sys
import threading
import time
import unittest

from orvani_sandbox import SOURCE_DIR, Daemon, program, read, require_sandbox, wait_for, write
import deskui_harness as harness

sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "inputd"))
from inputd_support import LEFT_PORT, RIGHT_PORT, StickPort, frame  # noqa: E402

LEFT_FILE, RIGHT_FILE = "/mnt/UDISK/joypad.config", "/mnt/UDISK/joypad_right.config"
RESTART = "/tmp/orvani_inputd_restart"
SHOTS = "/tmp/joypad-shots"
LIVE, LEFT_DONE, RIGHT_DONE = 0, 4, 8


class Feeder:
    """Frames at about 60 a second on one port, from a function of time."""

    def __init__(self, port, position):
        self.port, self.position, self.running = port, position, True
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        start = time.monotonic()
        while self.running:
            x, y = self.position(time.monotonic() - start)
            try:
                os.write(self.port.master, frame(0, int(x), int(y)))
            except OSError:
                return
            time.sleep(1 / 60)

    def stop(self):
        self.running = False
        self.thread.join()


def circle_then_rest(cx, cy, radius, rest, turning=4.5):
    """Turns round (cx, cy) for `turning` seconds, then rests at `rest`."""
    def position(t):
        if t < turning:
            a = 2 * math.pi * t / 1.2
            return cx + radius * math.cos(a), cy + radius * math.sin(a)
        return rest[0] + (int(t * 60) % 3) - 1, rest[1]
    return position


def values(path):
    return dict(line.split("=") for line in read(path).splitlines())


class JoypadCalibration(unittest.TestCase):
    def setUp(self):
        require_sandbox()
        subprocess.run([os.path.join(SOURCE_DIR, "tools/demo-card"), "/"], check=True, capture_output=True)
        harness.install()
        os.makedirs(SHOTS, exist_ok=True)
        for path in (LEFT_FILE, RIGHT_FILE, RESTART, "/mnt/romwinidx.json"):
            if os.path.exists(path):
                os.unlink(path)
        write("/mnt/UDISK/system.json", "{}")
        # An input FIFO left by a stick daemon that ended would hold the
        # menu's joystick scan (nobody writes it any more).
        for name in os.listdir("/dev/input"):
            os.unlink(os.path.join("/dev/input", name))
        self.right, self.left = StickPort(RIGHT_PORT), StickPort(LEFT_PORT)
        self.addCleanup(self.right.close)
        self.addCleanup(self.left.close)

    def open_window(self):
        write("/tmp/state.json", '{"list":[{"title":214,"type":0},{"title":152,"type":41}]}')
        self.menu = harness.Deskui()
        self.addCleanup(self.menu.stop)
        self.assertEqual(self.joypad()["state"], LIVE)
        # Both readers have the ports set up before any frame is sent.
        self.assertTrue(wait_for(lambda: self.right.setups() and self.left.setups()), self.menu.output())
        return self.menu

    def joypad(self):
        """The window's phase and live values; its entry below a popup."""
        for entry in reversed(self.menu.dump()["stack"]):
            if entry["type"] == 41:
                return entry["joypad"]
        raise AssertionError("no calibration window on the stack")

    def wait_state(self, state, timeout=15.0):
        seen = []
        ok = wait_for(lambda: seen.append(self.joypad()["state"]) or seen[-1] == state, timeout, 0.1)
        self.assertTrue(ok, "state %s, not %d\n%s" % (seen[-1:], state, self.menu.output()[-3000:]))

    def press(self, key):
        self.menu.send("key down " + key, "key up " + key)

    def button(self, name):
        """A or B, through the window's own button table (0 B, 1 A)."""
        number = {"A": 1, "B": 0}[name]
        self.menu.send("joy down %d" % number, "joy up %d" % number)

    def confirm(self):
        self.button("B" if self.swapped else "A")

    def cancel(self):
        self.button("A" if self.swapped else "B")

    def choose(self, row):
        """Confirm opens the stick chooser; its row 0 is the left stick."""
        self.confirm()
        self.assertTrue(wait_for(lambda: self.menu.dump()["stack"][-1]["type"] == -1), self.menu.output()[-2000:])
        self.assertIn("popup joypad selection", self.menu.output())
        if row:
            self.press("Down")
        self.confirm()

    swapped = False

    def test_live_view_follows_both_sticks(self):
        self.open_window()
        self.left.write(frame(0, 2900, 1050))
        self.right.write(frame(0, 1050, 2900))
        self.assertTrue(wait_for(lambda: self.joypad()["left"] == [2900, 1050] and
                                 self.joypad()["right"] == [1050, 2900]), self.joypad())
        self.menu.shot(SHOTS + "/live.png")
        # A frame cut over two reads, after bytes of another, still arrives.
        data = b"\x13\xfe" + frame(0, 2000, 2200)
        self.left.write(data[:5])
        self.left.write(data[5:])
        self.assertTrue(wait_for(lambda: self.joypad()["left"] == [2000, 2200]), self.joypad())
        # B leaves the window from the live view; the readers end with it.
        self.cancel()
        self.assertTrue(wait_for(lambda: self.menu.dump()["stack"][-1]["type"] == 0), self.menu.output())
        self.assertTrue(wait_for(lambda: "left_thread" in self.menu.output()))

    def calibrate(self, row, centre, radius, rest):
        feeder = Feeder(self.right if row else self.left, circle_then_rest(*centre, radius, rest))
        self.addCleanup(feeder.stop)
        self.choose(row)
        self.wait_state(RIGHT_DONE if row else LEFT_DONE)
        self.menu.shot(SHOTS + "/complete-%d.png" % row)
        feeder.stop()

    def test_left_calibration_is_saved_and_then_used_by_the_daemon(self):
        self.open_window()
        self.calibrate(0, (2000, 2100), 800, (2010, 2095))
        self.assertFalse(os.path.exists(LEFT_FILE), "nothing is saved before the cancel key")
        self.cancel()
        self.wait_state(LIVE)
        text = read(LEFT_FILE)
        got = {k: int(v) for k, v in values(LEFT_FILE).items()}
        self.assertEqual(text, "x_min=%(x_min)d\nx_max=%(x_max)d\ny_min=%(y_min)d\ny_max=%(y_max)d\n"
                               "x_zero=%(x_zero)d\ny_zero=%(y_zero)d\n" % got)
        for key, expected, slack in (("x_min", 1200, 5), ("x_max", 2800, 5), ("y_min", 1300, 5),
                                     ("y_max", 2900, 5), ("x_zero", 2010, 2), ("y_zero", 2095, 1)):
            self.assertLessEqual(abs(got[key] - expected), slack, (key, got))
        self.assertTrue(os.path.exists(RESTART))
        self.assertFalse(os.path.exists(RIGHT_FILE))
        self.menu.stop()
        # The stick daemon started again reads the new range and rest.
        self.left.close()
        self.left = StickPort(LEFT_PORT)
        with Daemon([program("orvani_inputd")]) as inputd:
            printed = "pk_read_cal_config: [%(x_min)d %(x_zero)d %(x_max)d] [%(y_min)d %(y_zero)d %(y_max)d]" % got
            self.assertTrue(wait_for(lambda: printed in inputd.output()), inputd.output())

    def test_right_calibration_with_the_swap_saves_on_a(self):
        write("/mnt/UDISK/system.json", '{"bconfirm": 1}')
        self.swapped = True
        write(RIGHT_FILE, "x_min=1000\nx_max=3000\ny_min=1000\ny_max=3000\nx_zero=2000\ny_zero=2000\n")
        self.open_window()
        self.calibrate(1, (2100, 2100), 700, (2120, 2080))
        self.button("A")  # A cancels, and so saves, with the swap on
        self.wait_state(LIVE)
        got = {k: int(v) for k, v in values(RIGHT_FILE).items()}
        self.assertLessEqual(abs(got["x_zero"] - 2120), 2, got)
        self.assertLessEqual(abs(got["x_max"] - 2800), 5, got)
        self.assertTrue(os.path.exists(RESTART))

    def test_cancel_during_a_phase_writes_nothing(self):
        old = "x_min=1000\nx_max=3000\ny_min=1000\ny_max=3000\nx_zero=2000\ny_zero=2000\n"
        write(LEFT_FILE, old)
        self.open_window()
        feeder = Feeder(self.left, circle_then_rest(2000, 2100, 800, (2000, 2100), turning=60))
        self.addCleanup(feeder.stop)
        self.choose(0)
        self.wait_state(2)
        self.cancel()
        self.wait_state(LIVE)
        feeder.stop()
        self.assertEqual(read(LEFT_FILE), old)
        self.assertFalse(os.path.exists(RESTART))
        # Confirm again during a calibration reopens the chooser and starts over.
        feeder = Feeder(self.left, lambda t: (2000 + (t * 60) % 50, 2100))
        self.addCleanup(feeder.stop)
        self.choose(0)
        self.wait_state(1)
        time.sleep(1.0)
        self.assertEqual(self.joypad()["state"], 1, "a stick moved less than 200 stays in the range phase")

    def test_saves_killed_earlier_leave_no_temporary_files(self):
        leftovers = [LEFT_FILE + ".tmp-Ab12Cd", RIGHT_FILE + ".tmp-0zZ9yY"]
        kept = [LEFT_FILE + ".backup", "/mnt/UDISK/joypad.config-tmp-Ab12Cd"]
        for path in leftovers + kept:
            write(path, "x_min=1")
        self.addCleanup(lambda: [os.unlink(p) for p in kept if os.path.exists(p)])
        self.menu = harness.Deskui()
        self.addCleanup(self.menu.stop)
        self.menu.dump()  # the start-up cleanup runs before the first frame
        self.assertEqual([p for p in leftovers if os.path.exists(p)], [], self.menu.output()[-2000:])
        self.assertEqual([p for p in kept if os.path.exists(p)], kept)

    def test_system_page_row_opens_it(self):
        self.menu = harness.Deskui()
        self.addCleanup(self.menu.stop)
        # From the tab bar, where R always changes tabs (the lobby's list
        # takes it), then down into the Settings grid.
        tabs = self.menu.dump()["stack"][-1]["tabstate"]
        self.menu.send("joy down 0", "joy up 0")
        for _ in tabs:
            self.press("BackSpace")
        wait_for(lambda: self.menu.dump()["stack"][-1].get("tabidx") == len(tabs) - 1)
        self.press("Down")
        self.press("Down")
        for _ in range(3):
            self.press("Right")
        self.press("Space")
        self.assertTrue(wait_for(lambda: self.menu.dump()["stack"][-1]["type"] == 40), self.menu.output())
        for _ in range(8):
            self.press("Down")
        self.assertTrue(wait_for(lambda: self.menu.dump()["stack"][-1].get("currpos") == 8))
        self.press("Space")
        self.assertTrue(wait_for(lambda: self.menu.dump()["stack"][-1]["type"] == 41), self.menu.output())
        # One B closes the calibration window and nothing below it: the
        # System page, which acts on releases, stays with its cursor.
        self.cancel()
        self.assertTrue(wait_for(lambda: self.menu.dump()["stack"][-1]["type"] == 40), self.menu.output())
        frames = self.menu.dump()["frames"]
        self.assertTrue(wait_for(lambda: self.menu.dump()["frames"] >= frames + 5))
        top = self.menu.dump()["stack"][-1]
        self.assertEqual((top["type"], top.get("currpos")), (40, 8))


if __name__ == "__main__":
    unittest.main()
