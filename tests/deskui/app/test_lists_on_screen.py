"""The lists, the icon grid and the on-screen keyboard in the running menu,
headless, on the demo's sample card: the keys move them as the lists do in
process, the screens are left as PNGs under /tmp/list-shots, and the typed
text of the keyboard never reaches the log."""
import json
import os
import subprocess
import time
import unittest

import deskui_harness as harness
from orvani_sandbox import SOURCE_DIR, require_sandbox, wait_for, write

SHOTS = "/tmp/list-shots"
GAMES_TAB = 3  # the Games tab of the sample card's tab bar


def press(menu, *keys):
    for key in keys:
        menu.send("key down " + key, "key up " + key)


def button(menu, number):
    menu.send("joy down %d" % number, "joy up %d" % number)


class OnScreen(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        harness.install()
        subprocess.run([os.path.join(SOURCE_DIR, "tools/demo-card"), "/"], check=True, capture_output=True)
        os.makedirs(SHOTS, exist_ok=True)

    def setUp(self):
        for path in ("/tmp/state.json", "/mnt/romwinidx.json"):
            if os.path.exists(path):
                os.unlink(path)

    def wait_dump(self, menu, test):
        found = {}

        def check():
            found["dump"] = menu.dump()
            return test(found["dump"])
        self.assertTrue(wait_for(check, timeout=10), json.dumps(found.get("dump"))[:2000])
        return found["dump"]

    def test_the_emulator_grid_and_a_game_list(self):
        with harness.Deskui() as menu:
            menu.dump()
            press(menu, "BackSpace")  # R: the next tab, the emulator grid
            grid = lambda d, pos: d["stack"][-1]["type"] == 0 and d["stack"][-1]["tabidx"] == GAMES_TAB and \
                d["stack"][-1]["tabstate"][GAMES_TAB]["currpos"] == pos  # noqa: E731
            self.wait_dump(menu, lambda d: grid(d, 0))
            # Five emulators on a page of 2 x 4: down clamps to the last cell,
            # left from item 0 goes to the last item, right from the last item
            # or the last column goes back to item 0.
            for keys, pos in ((["Right"], 1), (["Right"], 2), (["Down"], 4), (["Up"], 0), (["Left"], 4),
                              (["Right"], 0), (["Right", "Right", "Right"], 3), (["Right"], 0)):
                press(menu, *keys)
                self.wait_dump(menu, lambda d: grid(d, pos))
            press(menu, "Right", "Down")
            self.wait_dump(menu, lambda d: grid(d, 4))
            time.sleep(0.3)
            menu.shot(SHOTS + "/icon-grid.png")
            press(menu, "Up")  # back to FC
            self.wait_dump(menu, lambda d: grid(d, 0))

            press(menu, "Space")  # A: FC's games, a text list with a preview
            rom = lambda d, pos: d["stack"][-1]["type"] == 23 and d["stack"][-1]["currpos"] == pos  # noqa: E731
            self.wait_dump(menu, lambda d: rom(d, 0))
            for keys, pos in ((["Down"], 1), (["Down", "Down"], 3), (["Up"], 2), (["Up", "Up", "Up"], 8),
                              (["Down"], 0)):
                press(menu, *keys)
                self.wait_dump(menu, lambda d: rom(d, pos))
            press(menu, "Down", "Down", "Down", "Down", "Down", "Down")
            dump = self.wait_dump(menu, lambda d: rom(d, 6))
            self.assertEqual((dump["stack"][-1]["pagestart"], dump["stack"][-1]["pageend"]), (1, 6))
            time.sleep(0.3)
            menu.shot(SHOTS + "/text-list.png")
            button(menu, 0)  # B: back to the grid
            self.wait_dump(menu, lambda d: d["stack"][-1]["type"] == 0)

    def test_the_keyboard_types_without_logging_the_text(self):
        write("/tmp/state.json", json.dumps({"list": [{"title": 111, "type": 26}]}))
        with harness.Deskui() as menu:
            self.assertEqual(menu.dump()["stack"][-1]["type"], 26)
            # Down to "q", right to "w" and "e": typed on the button's press.
            menu.send("hat 4", "hat 0")
            button(menu, 1)
            menu.send("hat 2", "hat 0")
            button(menu, 1)
            menu.send("hat 2", "hat 0")
            menu.send("joy down 4", "joy up 4")  # L: shift
            button(menu, 1)
            button(menu, 3)  # X: a space
            button(menu, 1)
            button(menu, 2)  # Y: delete the "E" again
            self.assertTrue(wait_for(lambda: menu.output().count("ImeWindow str") >= 2))
            time.sleep(0.5)
            menu.shot(SHOTS + "/keyboard.png")
            menu.send("joy down 7", "joy up 7")  # START hands the text over
            self.assertTrue(wait_for(lambda: "ImeWindow action" in menu.output()))
            log = menu.stop()
        self.assertIn("ImeWindow action (4 characters)", log)
        for typed in ("qwE", "qw", "qwE E"):
            self.assertNotIn(typed, log)


if __name__ == "__main__":
    require_sandbox()
    unittest.main()
