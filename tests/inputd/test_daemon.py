"""orvani_inputd: start-up (pad, ports, GPIO), the once-a-second loop (switch,
turbo, rotation, grab, suspend flag) and what it survives."""
import os
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from inputd_support import (ABS_RX, BTN, EV_ABS, EV_KEY, EV_SW, EV_SYN, HOST_STATE, LEFT, REST, RIGHT, RIGHT_PORT,
                            SW_TABLET_MODE, Inputd, StickPort, frame, read, reset_between_tests, wait_for, write)

SUSPEND, STAY_ALIVE, GRAB = "/tmp/system_suspend", "/tmp/stay_alive", "/tmp/orvani_inputd/grab"


def touch(path):
    write(path, "1\n")


class StartUp(unittest.TestCase):
    def setUp(self):
        reset_between_tests()

    def test_pad_ports_and_lines(self):
        with Inputd() as d:
            setup = d.pad.setup()
            self.assertIn("name ORVANI Player1", setup)
            self.assertIn("id bus=0x0003 vendor=0x045e product=0x028e version=0x0114", setup)
            self.assertIn("ff_effects_max 0", setup)
            self.assertEqual([l for l in setup if l.startswith("event_type")],
                             ["event_type 1", "event_type 3", "event_type 5"])
            self.assertEqual(sorted(int(l.split()[1]) for l in setup if l.startswith("key ")),
                             [304, 305, 307, 308, 310, 311, 314, 315, 316, 317, 318])
            self.assertIn("switch 1", setup)
            ranges = {int(l.split()[1]): l.split(" ", 2)[2] for l in setup if l.startswith("axis_range")}
            stick, trigger, hat = ("min=%d max=%d fuzz=0 flat=0 resolution=0" % r
                                   for r in ((-32767, 32767), (0, 255), (-1, 1)))
            self.assertEqual(ranges, {0: stick, 1: stick, 3: stick, 4: stick, 2: trigger, 5: trigger,
                                      16: hat, 17: hat})
            # Both ports raw at 19200 8N1 without flow control.
            for port in (d.right, d.left):
                self.assertEqual(port.setups(), ["speed=19200 format=8N1 rtscts=off receiver=on raw=yes "
                                                 "input_parity_check=off vmin=1 vtime=1"])
            # The switch at 0 was sent once, with its report.
            self.assertEqual(d.pad.all_events(), [(EV_SW, SW_TABLET_MODE, 0), (EV_SYN, 0, 0)])
            self.assertEqual(read("/sys/class/gpio/export"), "243\n")
            for line, direction, value in (("110", "out", "1"), ("114", "out", "1"), ("243", "in", None)):
                self.assertEqual(read("/sys/class/gpio/gpio%s/direction" % line), direction)
                if value:
                    self.assertEqual(read("/sys/class/gpio/gpio%s/value" % line), value)
            self.assertTrue(d.output().startswith("ORVANI Input Daemon "), d.output())

    def test_pad_is_an_input_device_for_the_other_programs(self):
        with Inputd() as d:
            fifo = "/dev/input/" + d.pad.device
            self.assertEqual(read("%s/evdev/%s.name" % (HOST_STATE, d.pad.device)), "ORVANI Player1\n")
            reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
            try:
                d.right.send(frame(RIGHT["A"]))
                self.assertTrue(wait_for(lambda: d.pad.wait(1)))
                data = os.read(reader, 4096)
                events = [tuple(int.from_bytes(data[i + o:i + o + n], "little", signed=(n == 4))
                                for o, n in ((16, 2), (18, 2), (20, 4))) for i in range(0, len(data), 24)]
                # What the pad sent before the reader came is kept for it
                # (a little of it: the switch at start).
                self.assertEqual(events, [(EV_SW, SW_TABLET_MODE, 0), (EV_SYN, 0, 0),
                                          (EV_KEY, BTN["EAST"], 1), (EV_SYN, 0, 0)])
            finally:
                os.close(reader)
            # With its reader gone the pad still works, and events nobody
            # reads are not kept without end.
            for i in range(300):
                d.right.write(frame(0 if i % 2 == 0 else RIGHT["A"]))
            # The switch and A pressed, then 300 changes of A, each with its report.
            self.assertTrue(wait_for(lambda: len(d.pad.all_events()) == 4 + 600), len(d.pad.all_events()))
            self.assertTrue(d.alive())
            reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
            try:
                self.assertLessEqual(len(os.read(reader, 65536)), 4096 + 48)
            finally:
                os.close(reader)


class WithKeywatchd(unittest.TestCase):
    def setUp(self):
        reset_between_tests()

    def test_keywatchd_reads_the_pad_as_an_input_device(self):
        sys.path.insert(0, os.path.join(os.environ["ORVANI_SOURCE_DIR"], "tests", "keywatchd"))
        from kw_support import Keywatchd
        count = "/tmp/orvani_osd/keypressedcount"
        with Keywatchd() as kw, Inputd() as d:
            self.assertTrue(kw.wait_logged("add device 2: /dev/input/" + d.pad.device), kw.output())
            self.assertTrue(kw.logged('  name:     "ORVANI Player1"'), kw.output())
            # A held on the pad is a held key for keywatchd.
            d.right.send(frame(RIGHT["A"]))
            self.assertTrue(wait_for(lambda: os.path.exists(count)), kw.output())
            self.assertEqual(read(count), "1\n")
            d.right.send(frame())
            self.assertTrue(wait_for(lambda: not os.path.exists(count)), kw.output())


class Loop(unittest.TestCase):
    def setUp(self):
        reset_between_tests()

    def test_switch_changes_and_unreadable_line(self):
        with Inputd() as d:
            write("/sys/class/gpio/gpio243/value", "1\n")
            self.assertEqual(d.pad.wait(1), [(EV_SW, SW_TABLET_MODE, 1)])
            os.unlink("/sys/class/gpio/gpio243/value")
            self.assertTrue(d.wait_output("Cannot open file: /sys/class/gpio/gpio243/value"), d.output())
            write("/sys/class/gpio/gpio243/value", "0\n")
            self.assertEqual(d.pad.wait(1), [(EV_SW, SW_TABLET_MODE, 0)])
            # No -1 went out for the unreadable line; it was said once.
            self.assertEqual(d.output().count("Cannot open file"), 1)

    def test_turbo_flag_auto_fires_a_held_button(self):
        with Inputd() as d:
            touch("/tmp/orvani_inputd/turbo_a")
            self.assertTrue(d.wait_output("enable turbo: ORVANI KEY A\n"), d.output())
            d.right.send(*[frame(RIGHT["A"] | RIGHT["B"])] * 5)
            got = d.pad.wait(6)
            self.assertEqual([e for e in got if e[1] == BTN["EAST"]][:4],
                             [(EV_KEY, BTN["EAST"], v) for v in (1, 0, 1, 0)] if got[0][2] == 1 else
                             [(EV_KEY, BTN["EAST"], v) for v in (0, 1, 0, 1)])
            # B has no turbo: pressed once, held.
            self.assertEqual([e for e in got if e[1] == BTN["SOUTH"]], [(EV_KEY, BTN["SOUTH"], 1)])
            os.unlink("/tmp/orvani_inputd/turbo_a")
            self.assertTrue(d.wait_output("disable turbo:ORVANI KEY A\n"), d.output())
            self.assertEqual(d.output().count("enable turbo"), 1)

    def press_until(self, d, held, probe, key):
        """Presses and lets go of the probe button, the held ones staying
        down, until its press sends the key: the loop has taken the flag."""
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            d.right.send(frame(held | RIGHT[probe]), frame(held))
            got = d.pad.wait(2)
            if got[:1] == [(EV_KEY, BTN[key], 1)]:
                return
        self.fail("%s never sent %s" % (probe, key))

    def test_rotation_flag_moves_the_face_buttons(self):
        rotated = [("A", "WEST"), ("B", "EAST"), ("X", "NORTH"), ("Y", "SOUTH"), ("START", "START")]
        with Inputd() as d:
            touch("/var/orvani_inputd/rotate_270")
            self.press_until(d, 0, "A", "WEST")
            for button, key in rotated:
                d.right.send(frame(RIGHT[button]), frame())
                self.assertEqual(d.pad.wait(2), [(EV_KEY, BTN[key], 1), (EV_KEY, BTN[key], 0)], button)
            # A launcher removes the flag while B+Y are still held: their
            # releases go to the keys that were pressed.
            d.right.send(frame(RIGHT["B"] | RIGHT["Y"]))
            self.assertEqual(d.pad.wait(2), [(EV_KEY, BTN["EAST"], 1), (EV_KEY, BTN["SOUTH"], 1)])
            os.unlink("/var/orvani_inputd/rotate_270")
            self.press_until(d, RIGHT["B"] | RIGHT["Y"], "X", "WEST")
            d.right.send(frame())
            self.assertEqual(d.pad.wait(2), [(EV_KEY, BTN["EAST"], 0), (EV_KEY, BTN["SOUTH"], 0)])
            d.right.send(frame(RIGHT["A"]))
            self.assertEqual(d.pad.wait(1), [(EV_KEY, BTN["EAST"], 1)])

    def test_grab_release_lets_go_of_every_key(self):
        with Inputd() as d:
            touch(GRAB)
            self.assertTrue(d.wait_output("orvani inputd handle grab\n"), d.output())
            d.pad.events(with_syn=True)
            os.unlink(GRAB)
            self.assertTrue(d.wait_output("orvani inputd handle grab release"), d.output())
            self.assertTrue(wait_for(lambda: len(d.pad.all_events()) >= d.pad.seen + 18))
            expected = []
            for code in (310, 316, 311, 314, 315, 305, 304, 308, 307):
                expected += [(EV_KEY, code, 0), (EV_SYN, 0, 0)]
            self.assertEqual(d.pad.events(with_syn=True), expected)
            touch(GRAB)
            self.assertTrue(d.wait_output("orvani inputd handle grab\n", 2), d.output())
            time.sleep(1.2)
            self.assertEqual(d.pad.events(), [])

    def test_frames_wait_while_suspended(self):
        with Inputd() as d:
            d.right.send(frame(RIGHT["A"]))
            self.assertEqual(d.pad.wait(1), [(EV_KEY, BTN["EAST"], 1)])
            touch(SUSPEND)
            d.right.send(frame(), frame(RIGHT["X"]), frame(x=2900))
            touch(STAY_ALIVE)
            d.right.send(frame(RIGHT["A"] | RIGHT["B"]))
            self.assertEqual(d.pad.wait(1), [(EV_KEY, BTN["SOUTH"], 1)])
            os.unlink(STAY_ALIVE)
            d.right.send(frame())
            os.unlink(SUSPEND)
            # The first frame after the flag goes is compared with the last
            # one taken: A and B are released once each.
            d.right.send(frame())
            self.assertEqual(d.pad.wait(2), [(EV_KEY, BTN["EAST"], 0), (EV_KEY, BTN["SOUTH"], 0)])

    def test_stale_suspend_flag_removed_with_the_backlight_on(self):
        with Inputd() as d:
            touch(SUSPEND)
            self.assertTrue(wait_for(lambda: "lcd_get_brightness" in read(HOST_STATE + "/disp.log")
                                     if os.path.exists(HOST_STATE + "/disp.log") else False, 6), d.output())
            self.assertTrue(os.path.exists(SUSPEND))
            write(HOST_STATE + "/disp_brightness", "5\n")
            self.assertTrue(wait_for(lambda: not os.path.exists(SUSPEND), 6), d.output())
            self.assertIn("orvani inputd work around suspend for backlight", d.output())


class Survives(unittest.TestCase):
    def setUp(self):
        reset_between_tests()

    def test_reads_that_are_no_frames(self):
        with Inputd() as d:
            bad = [b"\x00" * 8, frame(RIGHT["A"], end=0x00), frame(RIGHT["A"], start=0x7F),
                   frame(RIGHT["A"])[:7], bytes(range(256)) * 3]
            for data in bad:
                d.right.write(data)
            # A read longer than a frame uses its first 8 bytes only.
            d.right.write(frame(RIGHT["B"]) + frame(RIGHT["A"]))
            d.right.send(frame())
            self.assertEqual(d.pad.wait(2), [(EV_KEY, BTN["SOUTH"], 1), (EV_KEY, BTN["SOUTH"], 0)])
            self.assertTrue(d.alive())

    def test_a_half_sending_too_fast_is_read_about_60_times_a_second(self):
        with Inputd() as d:
            d.right.send(frame())
            # Frames every 2 ms for a second, far more than a pass takes.
            start, reads = time.monotonic(), d.right.reads()
            while time.monotonic() - start < 1.0:
                os.write(d.right.master, frame(RIGHT["A"] if int(time.monotonic() * 500) % 2 else 0))
                time.sleep(0.002)
            passes = (d.right.reads() - reads) / (time.monotonic() - start)
            self.assertLessEqual(passes, 64, "reads a second")
            self.assertGreaterEqual(passes, 20, "reads a second")
            self.assertTrue(d.alive())

    def test_a_second_reader_of_the_port_is_no_failure(self):
        # The menu's calibration window reads the same ports while it is
        # open: a read that finds the frame already taken is no error.
        with Inputd() as d:
            stop, stolen = threading.Event(), [0]

            def compete():
                fd = os.open(RIGHT_PORT, os.O_RDONLY | os.O_NOCTTY)
                try:
                    while not stop.is_set():
                        stolen[0] += len(os.read(fd, 99))
                except OSError:
                    pass  # the port's far side closed at the end of the test
                finally:
                    os.close(fd)

            threading.Thread(target=compete, daemon=True).start()
            before = d.right.taken()
            due = time.monotonic()
            for i in range(120):
                os.write(d.right.master, frame(x=REST + 700 * (i % 2)))
                due += 1 / 60
                time.sleep(max(0.0, due - time.monotonic()))
            self.assertTrue(wait_for(lambda: stolen[0] + d.right.taken() - before >= 120 * 8), d.output())
            self.assertGreater(stolen[0], 0, "the other reader never won a frame")
            self.assertNotIn("cannot receive data", d.output())
            # Once the other reader stops (at the next frame it wins), the
            # daemon has every frame again.
            stop.set()
            got = []

            def pressed():
                os.write(d.right.master, frame(RIGHT["A"]))
                got.extend(d.pad.events())
                return got
            self.assertEqual(wait_for(pressed), [(EV_KEY, BTN["EAST"], 1)], d.output())
            self.assertTrue(d.alive())

    def test_port_that_goes_away_and_comes_back(self):
        with Inputd() as d:
            d.right.close()
            self.assertTrue(d.wait_output("/dev/ttyS3: port lost"), d.output())
            # The other half goes on meanwhile.
            d.left.send(frame(LEFT["L"]))
            self.assertEqual(d.pad.wait(1), [(EV_KEY, BTN["TL"], 1)])
            d.right = StickPort(RIGHT_PORT)
            self.assertTrue(wait_for(lambda: len(d.right.setups()) == 2, 8), d.output())
            d.right.send(frame(x=2900))
            self.assertEqual(d.pad.wait(1), [(EV_ABS, ABS_RX, -32760)])

    def test_both_halves_streaming_at_once(self):
        with Inputd() as d:
            for i in range(60):
                d.right.send(frame(RIGHT["A"] if i % 2 else 0))
                d.left.send(frame(LEFT["L"] if i % 2 else 0))
            # The first frame changes nothing, each after it one button.
            got = d.pad.wait(118)
            self.assertEqual(sum(1 for e in got if e[1] == BTN["EAST"]), 59)
            self.assertEqual(sum(1 for e in got if e[1] == BTN["TL"]), 59)
            # Every event came with its report right behind it.
            events = d.pad.all_events()
            self.assertTrue(all(events[i + 1] == (EV_SYN, 0, 0) for i in range(0, len(events), 2)))


if __name__ == "__main__":
    unittest.main()
