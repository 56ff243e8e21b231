"""orvani_inputd: stick frames into calibrated axes, buttons into keys, hat
and triggers, as the virtual pad sends them."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from inputd_support import (ABS_HAT0X, ABS_HAT0Y, ABS_RX, ABS_RY, ABS_RZ, ABS_X, ABS_Y, ABS_Z, BTN, EV_ABS, EV_KEY,
                            LEFT, REST, RIGHT, Inputd, frame, reset_between_tests)


def cal(x_min, x_max, y_min, y_max, x_zero, y_zero):
    return "x_min=%d\nx_max=%d\ny_min=%d\ny_max=%d\nx_zero=%d\ny_zero=%d\n" % (
        x_min, x_max, y_min, y_max, x_zero, y_zero)


class Axes(unittest.TestCase):
    def setUp(self):
        reset_between_tests()

    def test_right_stick_values_dead_zone_and_hysteresis(self):
        # Each step: the raw X and Y of a frame and the axis events it sends.
        steps = [
            (REST, REST, []),                      # scaled 0 is within 128 of the initial -1
            (2900, REST, [(ABS_RX, -32760)]),      # at the top of the range
            (2525, REST, [(ABS_RX, -16380)]),
            (2527, REST, []),                      # 87 away from the last value sent
            (2528, REST, [(ABS_RX, -16511)]),      # 131 away
            (1050, REST, [(ABS_RX, 32760)]),       # below the zero: positive
            (REST, REST, [(ABS_RX, 0)]),
            (2243, REST, []),                      # 4062 from the centre: inside the dead zone
            (2244, REST, [(ABS_RX, -4105)]),       # just outside it
            (2244, 2900, [(ABS_RY, -32760)]),
            (2244, 3500, []),                      # past the top of the range: held at the limit
        ]
        with Inputd() as d:
            for x, y, expected in steps:
                d.right.send(frame(x=x, y=y))
                # A button press after each frame shows where its events end.
                d.right.send(frame(RIGHT["START"], x=x, y=y), frame(x=x, y=y))
                got = d.pad.wait(len(expected) + 2)
                self.assertEqual(got, [(EV_ABS, a, v) for a, v in expected] +
                                 [(EV_KEY, BTN["START"], 1), (EV_KEY, BTN["START"], 0)], (x, y))

    def test_left_stick_reaches_both_ends(self):
        with Inputd() as d:
            d.left.send(frame(x=2900), frame(x=1050, y=2900), frame(x=1050, y=1050))
            self.assertEqual(d.pad.wait(4), [(EV_ABS, ABS_X, -32760), (EV_ABS, ABS_X, 32760),
                                             (EV_ABS, ABS_Y, -32760), (EV_ABS, ABS_Y, 32760)])

    def test_calibration_files_read_at_start(self):
        cases = [
            # (file text, raw X, X sent, raw Y at rest, what the daemon prints)
            (cal(1000, 3000, 1000, 3000, 2000, 2000), 2500, -16380, 2000, "[1000 2000 3000] [1000 2000 3000]"),
            # A value is read from its first four characters only.
            (cal(1000, 12345, 1000, 3000, 1100, 2000), 1234, -32760, 2000, "[1000 1100 1234]"),
            # A rest position not inside the range is unusable: the defaults.
            (cal(2500, 2900, 1050, 2900, 2150, 2150), 2525, -16380, REST, "defaule_cal_config"),
            (cal(1050, 2150, 1050, 2900, 2150, 2150), 2525, -16380, REST, "defaule_cal_config"),
            ("y_min=900\n", 2900, -32760, REST, "[1050 2150 2900] [900 2150 2900]"),
        ]
        for text, raw, sent, rest, printed in cases:
            with self.subTest(text=text):
                reset_between_tests()
                with Inputd(right_cal=text, left_cal=text) as d:
                    self.assertIn(printed, d.output())
                    d.right.send(frame(x=raw, y=rest))
                    d.left.send(frame(x=raw, y=rest))
                    self.assertEqual(sorted(d.pad.wait(2)), sorted([(EV_ABS, ABS_RX, sent), (EV_ABS, ABS_X, sent)]))


class Buttons(unittest.TestCase):
    def setUp(self):
        reset_between_tests()

    def test_every_button_presses_and_releases(self):
        right = [("R", (EV_KEY, BTN["TR"])), ("SELECT", (EV_KEY, BTN["SELECT"])),
                 ("START", (EV_KEY, BTN["START"])), ("A", (EV_KEY, BTN["EAST"])), ("B", (EV_KEY, BTN["SOUTH"])),
                 ("X", (EV_KEY, BTN["WEST"])), ("Y", (EV_KEY, BTN["NORTH"])), ("R2", (EV_ABS, ABS_RZ))]
        left = [("L", (EV_KEY, BTN["TL"])), ("MENU", (EV_KEY, BTN["MODE"])), ("L2", (EV_ABS, ABS_Z)),
                ("UP", (EV_ABS, ABS_HAT0Y)), ("DOWN", (EV_ABS, ABS_HAT0Y)),
                ("LEFT", (EV_ABS, ABS_HAT0X)), ("RIGHT", (EV_ABS, ABS_HAT0X))]
        pressed = {"R2": 255, "L2": 255, "UP": -1, "DOWN": 1, "LEFT": -1, "RIGHT": 1}
        with Inputd() as d:
            for port, bits, table in ((d.right, RIGHT, right), (d.left, LEFT, left)):
                for name, (kind, code) in table:
                    port.send(frame(bits[name]), frame())
                    self.assertEqual(d.pad.wait(2), [(kind, code, pressed.get(name, 1)), (kind, code, 0)], name)
            # The unused left bit 0x40 sends nothing.
            d.left.send(frame(0x40), frame(0x40 | LEFT["L"]))
            self.assertEqual(d.pad.wait(1), [(EV_KEY, BTN["TL"], 1)])

    def test_all_right_buttons_in_one_frame_in_order(self):
        with Inputd() as d:
            d.right.send(frame(0xFF))
            self.assertEqual(d.pad.wait(8), [(EV_KEY, c, 1) for c in (311, 314, 315, 305, 304, 308, 307)] +
                             [(EV_ABS, ABS_RZ, 255)])

    def test_hat_follows_the_final_bits_of_a_frame(self):
        with Inputd() as d:
            # Down held, then up pressed as down is released within one frame:
            # the hat moves to up and stays there.
            d.left.send(frame(LEFT["DOWN"]), frame(LEFT["UP"]))
            self.assertEqual(d.pad.wait(2), [(EV_ABS, ABS_HAT0Y, 1), (EV_ABS, ABS_HAT0Y, -1)])
            d.left.send(frame(LEFT["UP"] | LEFT["DOWN"]), frame(LEFT["RIGHT"]), frame(LEFT["LEFT"]), frame())
            self.assertEqual(d.pad.wait(4), [(EV_ABS, ABS_HAT0Y, 0), (EV_ABS, ABS_HAT0X, 1),
                                             (EV_ABS, ABS_HAT0X, -1), (EV_ABS, ABS_HAT0X, 0)])


if __name__ == "__main__":
    unittest.main()
