"""keywatchd: the quick-menu key combination and the held-key count."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kw_support import Keywatchd, named_process, read, reset_between_tests, wait_for, write

SHOW = "/tmp/show_osdd"
COUNT = "/tmp/orvani_osd/keypressedcount"


class Combination(unittest.TestCase):
    def setUp(self):
        reset_between_tests()
        self.osdd = named_process("orvani_osdd")

    def tearDown(self):
        self.osdd.kill()
        self.osdd.wait()

    def start(self, combo):
        if combo is not None:
            write("/tmp/orvani_osd/hotkeyshow", combo)
        kw = Keywatchd(divisor=20)
        # The sleep thread has read the file (or found none) after its first pass.
        if not kw.wait_logged("keywatchd dim seconds"):
            kw.stop()
            self.fail(kw.output())
        return kw

    def play(self, kw, steps):
        """Steps: (key, value) sent in order; ("wait", seconds) pauses; ("axis", code, value)."""
        for step in steps:
            if step[0] == "wait":
                time.sleep(step[1])
            elif step[0] == "axis":
                kw.axis(step[1], step[2])
            else:
                kw.key(step[0], step[1])

    def test_forms(self):
        press_release = [("MENU", 1), ("SELECT", 1), ("SELECT", 0), ("MENU", 0)]
        # combination file, steps, whether the quick menu is asked for
        cases = [
            ("MENU+SELECT", press_release, True),
            ("MENU+SELECT\n", press_release, True),
            (" MENU+SELECT ", press_release, True),
            ("MENU+SELECT", [("MENU", 1), ("A", 1), ("SELECT", 1), ("A", 0), ("MENU", 0), ("SELECT", 0)], True),
            ("MENU+SELECT", [("MENU", 1), ("MENU", 0), ("SELECT", 1), ("SELECT", 0)], False),
            ("START+L2", [("START", 1), ("axis", 2, 200), ("START", 0), ("axis", 2, 0)], True),
            ("MENU+L2+R2", [("MENU", 1), ("axis", 2, 255), ("axis", 5, 255), ("MENU", 0), ("axis", 2, 0),
                            ("axis", 5, 0)], True),
            ("MENU+L2+R2", [("MENU", 1), ("axis", 2, 255), ("MENU", 0), ("axis", 2, 0)], False),
            ("MENU+MENU", [("MENU", 1), ("MENU", 0), ("wait", 0.2), ("MENU", 1), ("MENU", 0)], True),
            ("MENU+MENU", [("MENU", 1), ("MENU", 0), ("wait", 0.7), ("MENU", 1), ("MENU", 0)], False),
            ("OFF", press_release, False),
            (None, press_release, False),
            # A name that is not a key makes no combination at all, not "MENU" alone.
            ("MENU+SELEC", [("MENU", 1), ("MENU", 0)], False),
            ("MENU+FOO", [("MENU", 1), ("MENU", 0)], False),
            ("menu+select", press_release, False),
        ]
        for combo, steps, shown in cases:
            with self.subTest(combo=combo, steps=steps):
                reset_between_tests()
                with self.start(combo) as kw:
                    self.play(kw, steps)
                    if shown:
                        self.assertTrue(wait_for(lambda: os.path.exists(SHOW), 5), kw.output())
                        # The log line reaches the test's collector after the flag may.
                        self.assertTrue(kw.wait_logged("show orvani_osdd"), kw.output())
                        time.sleep(0.1)
                        self.assertEqual(len(kw.logged("show orvani_osdd")), 1)
                    else:
                        time.sleep(0.3)
                        self.assertFalse(os.path.exists(SHOW), kw.output())

    def test_asked_for_only_at_the_last_release(self):
        with self.start("MENU+SELECT") as kw:
            self.play(kw, [("MENU", 1), ("SELECT", 1), ("SELECT", 0)])
            time.sleep(0.3)
            self.assertFalse(os.path.exists(SHOW))
            kw.dev.key("MENU", 0)
            self.assertTrue(wait_for(lambda: os.path.exists(SHOW), 2), kw.output())
            # The request forgot the keys: releasing nothing more asks nothing more.
            os.unlink(SHOW)
            self.play(kw, [("SELECT", 1), ("SELECT", 0)])
            time.sleep(0.3)
            self.assertFalse(os.path.exists(SHOW))

    def test_no_request_without_the_overlay_daemon(self):
        self.osdd.kill()
        self.osdd.wait()
        with self.start("MENU+SELECT") as kw:
            self.play(kw, [("MENU", 1), ("SELECT", 1), ("SELECT", 0), ("MENU", 0)])
            time.sleep(0.3)
            self.assertFalse(os.path.exists(SHOW))

    def test_a_changed_file_takes_effect(self):
        with self.start("MENU+SELECT") as kw:
            write("/tmp/orvani_osd/hotkeyshow", "MENU+START")
            self.assertTrue(kw.wait_logged('key combination "MENU+START"'), kw.output())
            self.play(kw, [("MENU", 1), ("START", 1), ("START", 0), ("MENU", 0)])
            self.assertTrue(wait_for(lambda: os.path.exists(SHOW), 2), kw.output())


class HeldCount(unittest.TestCase):
    def setUp(self):
        reset_between_tests()

    def test_count_of_table_keys(self):
        for combo in ("OFF", None):
            with self.subTest(combo=combo):
                reset_between_tests()
                if combo:
                    write("/tmp/orvani_osd/hotkeyshow", combo)
                with Keywatchd() as kw:
                    kw.dev.key("A", 1)
                    kw.dev.key("L", 1)
                    self.assertTrue(wait_for(lambda: os.path.exists(COUNT) and read(COUNT) == "2\n"), kw.output())
                    # Keys outside the table are not counted.
                    kw.dev.key("VOLUP", 1)
                    kw.dev.key("POWER", 1)
                    time.sleep(0.1)
                    self.assertEqual(read(COUNT), "2\n")
                    kw.dev.key("POWER", 0)
                    kw.dev.key("VOLUP", 0)
                    kw.dev.key("A", 0)
                    self.assertTrue(wait_for(lambda: read(COUNT) == "1\n"))
                    kw.dev.key("L", 0)
                    self.assertTrue(wait_for(lambda: not os.path.exists(COUNT)))
                    self.assertFalse(os.path.exists(SHOW))


if __name__ == "__main__":
    unittest.main()
