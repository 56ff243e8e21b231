"""keywatchd: volume keys, their auto-repeat and save, START+L/R backlight
keys, and what counts as activity."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kw_support import (EV_ABS, KEY, Keywatchd, calls, disp_requests_since, mixer_values, most_repeats, read,
                        reset_between_tests,
                        set_slot, settings_file, slots, wait_calls, wait_for, write)


class VolumeKeys(unittest.TestCase):
    def setUp(self):
        reset_between_tests()

    def test_steps_and_limits(self):
        # start volume, key, volume after, script argument, file rewritten
        cases = [
            (10, "VOLUP", 11, "11", True),
            (10, "VOLDOWN", 9, "9", True),
            (1, "VOLDOWN", 0, "0", True),
            (20, "VOLUP", 20, "20", False),
            (0, "VOLDOWN", 0, "0", False),
        ]
        for start, key, after, shown, saved in cases:
            with self.subTest(start=start, key=key):
                reset_between_tests()
                with Keywatchd(settings={"vol": start, "mute": 0}) as kw:
                    before = read("/mnt/UDISK/system.json")
                    kw.dev.tap(key)
                    self.assertTrue(wait_calls("show_volume_msg.sh"), kw.output())
                    time.sleep(0.2)
                    self.assertEqual(calls("show_volume_msg.sh"), [[shown]])
                    self.assertEqual(slots()[0], after)
                    self.assertEqual(slots()[4], 1 if saved else 0)
                    if saved:
                        # The member is saved once the message script has ended.
                        self.assertTrue(wait_for(lambda: settings_file()["vol"] == after), kw.output())
                        stored = settings_file()
                        self.assertEqual(stored["vol"], after)
                        # Only the one member moves (to the end); the rest stays.
                        self.assertEqual(list(stored)[-1], "vol")
                        self.assertEqual(stored["mute"], 0)
                        self.assertEqual(mixer_values(0, 3), [(20 - after) * 48 // 20 if after else 63] * 2)
                    else:
                        self.assertEqual(read("/mnt/UDISK/system.json"), before)

    def test_unreadable_settings_file_falls_back_to_full_save(self):
        with Keywatchd() as kw:
            write("/mnt/UDISK/system.json", "{ not json")
            kw.dev.tap("VOLUP")
            self.assertTrue(wait_for(lambda: "brightness" in read("/mnt/UDISK/system.json") and
                                     settings_file().get("vol") == 11), kw.output())
            self.assertIn("dimtime", settings_file())

    def test_held_key_repeats_after_half_a_second_and_stops_on_release(self):
        with Keywatchd(settings={"vol": 5}) as kw:
            # The daemon records the press no earlier than it is sent, so what
            # is seen before half a second from here must be the press alone.
            pressed = time.monotonic()
            kw.dev.key("VOLUP", 1)
            time.sleep(0.4)
            early = slots()[0]
            if time.monotonic() - pressed < 0.5:
                self.assertLessEqual(early, 6, kw.output())
            self.assertTrue(wait_for(lambda: slots()[0] >= 6, 10), kw.output())
            self.assertTrue(wait_for(lambda: slots()[0] >= 8, 10), kw.output())
            # Two repeats: half a second, then at least one 100 ms pass more.
            self.assertGreaterEqual(time.monotonic() - pressed, 0.6)
            before = kw.handled()
            kw.dev.key("VOLUP", 0)
            self.assertTrue(kw.wait_logged("dimmed state", before + 1, 10), kw.output())
            released = time.monotonic()
            # A pass that began before the release may still end its step.
            time.sleep(0.15)
            self.assertTrue(wait_for(lambda: len(calls("show_volume_msg.sh")) == slots()[0] - 5 and
                                     settings_file()["vol"] == slots()[0], 10), kw.output())
            reached = slots()[0]
            # No faster than one repeat per 100 ms pass after the first half second.
            self.assertLessEqual(reached - 6, most_repeats(released - pressed))
            time.sleep(0.4)
            self.assertEqual(slots()[0], reached)
            self.assertEqual(settings_file()["vol"], reached)
            self.assertEqual(len(calls("show_volume_msg.sh")), reached - 5)
            self.assertTrue(kw.logged("repeat volume up"))
            self.assertEqual(len(kw.logged("save volume")), 1)

    def test_volume_down_held_wins_over_volume_up(self):
        with Keywatchd(settings={"vol": 10}) as kw:
            kw.dev.key("VOLDOWN", 1)
            kw.dev.key("VOLUP", 1)
            # One step each for the presses, then only downward repeats.
            self.assertTrue(wait_for(lambda: len(calls("show_volume_msg.sh")) >= 2), kw.output())
            self.assertTrue(kw.wait_logged("repeat volume down", 2), kw.output())
            before = kw.handled()
            kw.dev.key("VOLDOWN", 0)
            kw.dev.key("VOLUP", 0)
            self.assertTrue(kw.wait_logged("dimmed state", before + 2), kw.output())
            self.assertLess(slots()[0], 10)
            self.assertEqual(calls("show_volume_msg.sh")[:2], [["9"], ["10"]])
            self.assertFalse(kw.logged("repeat volume up"))

    def test_key_test_mode_ignores_volume_keys(self):
        with Keywatchd(settings={"vol": 10}) as kw:
            write("/tmp/keytestmode", "")
            kw.dev.tap("VOLUP")
            time.sleep(0.3)
            self.assertEqual(slots()[0], 10)
            self.assertEqual(calls("show_volume_msg.sh"), [])

    def test_panel_off_ignores_volume_keys_unless_stay_alive(self):
        with Keywatchd(settings={"vol": 10}) as kw:
            kw.dev.tap("POWER")
            self.assertTrue(wait_for(lambda: os.path.exists("/tmp/system_suspend"), 3), kw.output())
            kw.dev.tap("VOLUP")
            time.sleep(0.3)
            self.assertEqual(slots()[0], 10)
            write("/tmp/stay_alive", "")
            kw.dev.tap("VOLUP")
            self.assertTrue(wait_for(lambda: slots()[0] == 11), kw.output())

    def test_held_key_stops_repeating_once_a_press_would_be_ignored(self):
        def panel_off(kw):
            kw.dev.tap("POWER")
            self.assertTrue(wait_for(lambda: os.path.exists("/tmp/system_suspend"), 3), kw.output())

        def key_test(kw):
            write("/tmp/keytestmode", "")

        # what happens while the key stays down, the mixer value expected afterwards (None: not checked)
        for name, change, mixer in [("panel off", panel_off, 63), ("key test", key_test, None)]:
            with self.subTest(name):
                reset_between_tests()
                with Keywatchd(settings={"vol": 5}) as kw:
                    kw.dev.key("VOLUP", 1)
                    self.assertTrue(wait_for(lambda: slots()[0] >= 7, 3), kw.output())
                    change(kw)
                    time.sleep(0.25)
                    # A step already under way ends with its message script.
                    self.assertTrue(wait_for(lambda: len(calls("show_volume_msg.sh")) == slots()[0] - 5, 10),
                                    kw.output())
                    level = slots()[0]
                    shown = len(calls("show_volume_msg.sh"))
                    time.sleep(0.8)
                    self.assertEqual(slots()[0], level, kw.output())
                    self.assertEqual(len(calls("show_volume_msg.sh")), shown)
                    self.assertLess(level, 12)
                    if mixer is not None:
                        self.assertEqual(mixer_values(0, 3), [mixer] * 2)
                    kw.dev.key("VOLUP", 0)

    def test_release_while_panel_off_still_ends_the_repeat(self):
        with Keywatchd(settings={"vol": 10}) as kw:
            kw.dev.key("VOLDOWN", 1)
            kw.dev.tap("POWER")
            self.assertTrue(wait_for(lambda: os.path.exists("/tmp/system_suspend"), 3), kw.output())
            kw.dev.key("VOLDOWN", 0)
            level = slots()[0]
            time.sleep(0.8)
            self.assertEqual(slots()[0], level)


class StartUp(unittest.TestCase):
    def setUp(self):
        reset_between_tests()

    def test_saves_interrupted_earlier_leave_nothing_behind(self):
        leftovers = ["/mnt/UDISK/system.json.tmp-Ab12Cd", "/tmp/orvani_osd/keypressedcount.tmp-0zZ9yY"]
        kept = "/mnt/UDISK/system.json.backup"
        for path in leftovers + [kept]:
            write(path, "{")
        try:
            with Keywatchd() as kw:
                self.assertTrue(wait_for(lambda: not any(os.path.exists(p) for p in leftovers)), kw.output())
                self.assertTrue(os.path.exists(kept))
        finally:
            os.unlink(kept)


class BacklightKeys(unittest.TestCase):
    def setUp(self):
        reset_between_tests()

    def test_start_with_l_or_r(self):
        # level, keys held first, key tapped, level after, script argument (None: no script)
        cases = [
            (5, ["START"], "R", 6, "6"),
            (5, ["START"], "L", 4, "4"),
            (5, ["START", "SELECT"], "R", 5, None),
            (5, [], "R", 5, None),
            (10, ["START"], "R", 10, "10"),
            (0, ["START"], "L", 0, "0"),
        ]
        for level, held, key, after, shown in cases:
            with self.subTest(level=level, held=held, key=key):
                reset_between_tests()
                with Keywatchd(settings={"brightness": level}) as kw:
                    for name in held:
                        kw.dev.key(name, 1)
                    kw.dev.tap(key)
                    if shown is None:
                        time.sleep(0.3)
                        self.assertEqual(calls("show_backlight_msg.sh"), [])
                    else:
                        self.assertTrue(wait_calls("show_backlight_msg.sh"), kw.output())
                        self.assertEqual(calls("show_backlight_msg.sh"), [[shown]])
                    self.assertEqual(slots()[1], after)
                    if after != level:
                        self.assertTrue(wait_for(lambda: settings_file()["brightness"] == after), kw.output())
                        self.assertIn("lcd_set_brightness %d" % (after * 216 // 10 + 4), disp_requests_since(0))


class Activity(unittest.TestCase):
    def setUp(self):
        reset_between_tests()

    def test_stick_noise_is_no_activity(self):
        with Keywatchd() as kw:
            # value sent on axis 0, whether it counts as activity
            for value, active in [(5000, False), (15000, True), (15500, False), (-15000, True), (0, False)]:
                with self.subTest(value=value):
                    before = len(kw.logged("key 1 %d 0 ," % KEY["Y"]))
                    kw.dev.axis(0, value)
                    # Events are taken in order: once a key sent after it is
                    # logged, the stick's own line would be too.
                    kw.dev.tap("Y")
                    self.assertTrue(kw.wait_logged("key 1 %d 0 ," % KEY["Y"], before + 1), kw.output())
                    self.assertEqual(len(kw.logged("key 3 0 %d ," % value)), 1 if active else 0, kw.output())

    def test_analog_trigger_is_a_key(self):
        with Keywatchd() as kw:
            kw.dev.axis(2, 200)
            self.assertTrue(wait_for(lambda: os.path.exists("/tmp/orvani_osd/keypressedcount")), kw.output())
            self.assertEqual(read("/tmp/orvani_osd/keypressedcount"), "1\n")
            self.assertTrue(kw.logged("key 3 2 200 , postpone dimmed state"))
            kw.dev.axis(2, 100)
            self.assertTrue(wait_for(lambda: not os.path.exists("/tmp/orvani_osd/keypressedcount")))

    def test_activity_lights_a_dimmed_screen(self):
        with Keywatchd(settings={"dimtime": 1, "brightness": 7}, divisor=20) as kw:
            self.assertTrue(kw.wait_logged("dim lcd"), kw.output())
            mark = len(disp_requests_since(0))
            kw.dev.tap("A")
            self.assertTrue(kw.wait_logged("key 305 down , quit dimmed state"), kw.output())
            self.assertTrue(wait_for(lambda: "lcd_set_brightness %d" % (7 * 216 // 10 + 4)
                                     in disp_requests_since(mark)))


if __name__ == "__main__":
    unittest.main()
