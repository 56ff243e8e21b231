"""Favourites, the two searches and the recently played list on the demo's
sample card, through the real menu: a game favourited from its list's
context menu, found by the initials of its Chinese name in one emulator's
search and in the search across all emulators, launched from there, and
listed in Recent after the next start."""
import json
import os
import subprocess
import unittest

from orvani_sandbox import SOURCE_DIR, require_sandbox, wait_for
import deskui_harness as harness
from deskui_harness import press, settle

HANDOFF = "/tmp/cmd_to_run.sh"
FAVOURITES = "/mnt/SDCARD/Roms/favourite2.json"
RECENT = "/mnt/SDCARD/Roms/recentlist.json"
MARIO = "/mnt/SDCARD/Roms/FC/超级马里奥兄弟.nes"


def type_cj_and_enter_results(menu, type_):
    """c: row 4, column 3 from the first key; j: row 3, column 7; then right
    past the row's end into the results."""
    press(menu, "Down", 3)
    press(menu, "Right", 2)
    press(menu, "Space")
    settle(menu, lambda s: s[-1]["type"] == type_ and s[-1].get("searchstr") == "c")
    press(menu, "Up")
    press(menu, "Right", 4)
    press(menu, "Space")
    settle(menu, lambda s: s[-1].get("searchstr") == "cj")
    press(menu, "Right", 4)


def lines(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


class SearchAndFavourites(unittest.TestCase):
    def setUp(self):
        subprocess.run([os.path.join(SOURCE_DIR, "tools/demo-card"), "/"], check=True, capture_output=True)
        harness.install()
        for path in (HANDOFF, "/tmp/state.json", "/mnt/romwinidx.json", FAVOURITES, RECENT):
            if os.path.exists(path):
                os.unlink(path)

    def test_favourite_search_launch_and_recent(self):
        menu = harness.Deskui()
        try:
            stack = menu.dump()["stack"]
            tabs = stack[-1]
            press(menu, "BackSpace")  # R: the games tab
            settle(menu, lambda s: s[-1].get("tabidx") == tabs["tabidx"] + 1)
            press(menu, "Space")
            settle(menu, lambda s: s[-1]["type"] == 23)
            press(menu, "Down")  # past the folder row to the first game
            settle(menu, lambda s: s[-1].get("currpos") == 1)
            # Its context menu: Refresh, Open, Add To Favorites, Delete, Search.
            press(menu, "Escape")
            settle(menu, lambda s: s[-1]["type"] == -1)
            press(menu, "Down", 2)
            press(menu, "Space")
            settle(menu, lambda s: s[-1]["type"] == 23)
            self.assertTrue(wait_for(lambda: os.path.exists(FAVOURITES), timeout=5), menu.output()[-4000:])
            favourites = lines(FAVOURITES)
            self.assertEqual(len(favourites), 1)
            self.assertEqual(favourites[0]["type"], 23)
            self.assertEqual(favourites[0]["launch"], "/mnt/SDCARD/Emus/FC/launch.sh")
            self.assertTrue(favourites[0]["rompath"].startswith("/mnt/SDCARD/Roms/FC/"))

            # Search: the last row of the context menu opens this list's search.
            press(menu, "Escape")
            settle(menu, lambda s: s[-1]["type"] == -1)
            press(menu, "Down", 4)
            press(menu, "Space")
            stack = settle(menu, lambda s: s[-1]["type"] == 46)
            self.assertEqual(stack[-1]["emulaunch"], "/mnt/SDCARD/Emus/FC/launch.sh")
            type_cj_and_enter_results(menu, 46)
            menu.shot("/fakes/search-one.png")
            press(menu, "Space")  # the one hit
            self.assertEqual(menu.wait(), 0, menu.output()[-3000:])
        finally:
            menu.stop()
        with open(HANDOFF, "rb") as f:
            self.assertIn(MARIO.encode(), f.read())
        recent = lines(RECENT)
        self.assertEqual((recent[0]["rompath"], recent[0]["type"]), (MARIO, 23))
        os.unlink(HANDOFF)

        menu = harness.Deskui()
        try:
            stack = menu.dump()["stack"]
            self.assertEqual(stack[-1]["type"], 46)
            self.assertEqual(stack[-1]["searchstr"], "cj")
            while len(stack) > 2:
                menu.send("joy down 0", "joy up 0")  # B
                count = len(stack)
                stack = settle(menu, lambda s, n=count: len(s) < n)
            tabs = stack[-1]
            # Favorites and Recent come first and both have their list now.
            states = tabs["tabstate"]
            self.assertIn("pagestart", states[0])
            self.assertIn("pagestart", states[1])

            menu.send("joy down 6", "joy up 6")  # SELECT: search all
            settle(menu, lambda s: s[-1]["type"] == 34, timeout=20)
            type_cj_and_enter_results(menu, 34)
            menu.shot("/fakes/search-all.png")
            press(menu, "Space")
            self.assertEqual(menu.wait(), 0, menu.output()[-3000:])
        finally:
            menu.stop()
        with open(HANDOFF, "rb") as f:
            self.assertIn(MARIO.encode(), f.read())
        recent = lines(RECENT)
        self.assertEqual([(r["rompath"], r["type"]) for r in recent if r["rompath"] == MARIO], [(MARIO, 23)])


if __name__ == "__main__":
    require_sandbox()
    unittest.main()
