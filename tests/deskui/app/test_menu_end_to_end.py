"""The menu end to end on the demo's sample card: from the navigation page
to a console's game list, a game launched through the hand-off file, the
hand-off run as the start script runs it, and the next start back where the
menu was."""
import json
import os
import subprocess
import unittest

from orvani_sandbox import SOURCE_DIR, clear_fake_calls, fake_calls, read, require_sandbox, wait_for
import deskui_harness as harness
from deskui_harness import press, settle

HANDOFF = "/tmp/cmd_to_run.sh"
SHOW = "/mnt/SDCARD/Emus/show.json"


class EndToEnd(unittest.TestCase):
    def test_launch_a_game_and_come_back(self):
        subprocess.run([os.path.join(SOURCE_DIR, "tools/demo-card"), "/"], check=True, capture_output=True)
        harness.install()
        for path in (HANDOFF, "/tmp/state.json", "/mnt/romwinidx.json", SHOW):
            if os.path.exists(path):
                os.unlink(path)

        menu = harness.Deskui()
        stack = menu.dump()["stack"]
        self.assertEqual([w["type"] for w in stack], [48, 0])
        tabs = stack[1]
        press(menu, "BackSpace")  # R: from the best-of tab to the games
        settle(menu, lambda s: s[-1].get("tabidx") == tabs["tabidx"] + 1)
        press(menu, "Space")  # A on the first console
        stack = settle(menu, lambda s: s[-1]["type"] == 23)
        self.assertEqual(stack[-1]["emulaunch"], "/mnt/SDCARD/Emus/FC/launch.sh")
        # Back out on the third row and in again: the list comes back there.
        press(menu, "Down")
        press(menu, "Down")
        settle(menu, lambda s: s[-1].get("currpos") == 2)
        menu.send("joy down 0", "joy up 0")  # B
        settle(menu, lambda s: s[-1]["type"] == 0)
        press(menu, "Space")
        stack = settle(menu, lambda s: s[-1]["type"] == 23)
        self.assertEqual(stack[-1]["currpos"], 2)
        for _ in range(5):
            press(menu, "Down")
        settle(menu, lambda s: s[-1].get("currpos") == 7)
        press(menu, "Space")  # A on the eighth game, on the second page
        self.assertEqual(menu.wait(), 0, menu.output()[-3000:])

        rom = '/mnt/SDCARD/Roms/FC/Say "Hello" World.nes'
        self.assertTrue(os.path.isfile(rom))
        with open(HANDOFF, "rb") as f:
            self.assertEqual(f.read(), b'chmod a+x "/mnt/SDCARD/Emus/FC/launch.sh";  "/mnt/SDCARD/Emus/FC/launch.sh" '
                                       b'"/mnt/SDCARD/Roms/FC/Say \\"Hello\\" World.nes"')
        self.assertTrue(os.path.exists("/tmp/state.json"))

        # The start script's own way: sh with the file's name on its command line.
        clear_fake_calls()
        done = subprocess.run(["sh", HANDOFF], cwd="/usr/orvani/bin", capture_output=True, text=True, timeout=30)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(fake_calls("retroarch"), [["-L", "fc_core", rom]])
        os.unlink(HANDOFF)

        menu = harness.Deskui()
        try:
            stack = menu.dump()["stack"]
            self.assertEqual([w["type"] for w in stack], [48, 0, 23])
            self.assertEqual(stack[1]["tabidx"], tabs["tabidx"] + 1)
            self.assertEqual(stack[2]["emulaunch"], "/mnt/SDCARD/Emus/FC/launch.sh")
            self.assertEqual(stack[2]["currpos"], 7)
            self.assertFalse(os.path.exists("/tmp/state.json"))
            # Back from the game list lands on the games tab with its cursor.
            menu.send("joy down 0", "joy up 0")  # B
            stack = settle(menu, lambda s: len(s) == 2)
            self.assertEqual([w["type"] for w in stack], [48, 0])
        finally:
            menu.stop()

    def test_edit_mode_saves_or_discards_through_the_popup_and_the_dialog(self):
        subprocess.run([os.path.join(SOURCE_DIR, "tools/demo-card"), "/"], check=True, capture_output=True)
        harness.install()
        for path in (HANDOFF, "/tmp/state.json", SHOW):
            if os.path.exists(path):
                os.unlink(path)
        with harness.Deskui() as menu:
            tabs = menu.dump()["stack"][1]
            press(menu, "BackSpace")  # R: the games
            settle(menu, lambda s: s[-1].get("tabidx") == tabs["tabidx"] + 1)
            for save in (False, True):
                press(menu, "Escape")  # MENU: the tab popup, "Edit" first
                settle(menu, lambda s: s[-1]["type"] == -1)
                press(menu, "Space")
                settle(menu, lambda s: s[-1]["type"] == 0)
                press(menu, "Space")  # the first console's check mark off
                menu.send("joy down 0", "joy up 0")  # B: save?
                settle(menu, lambda s: s[-1]["type"] == -1)
                if not save:
                    press(menu, "Left")  # Cancel
                press(menu, "Space")
                settle(menu, lambda s: len(s) == 2)
                if not save:
                    self.assertTrue(wait_for(lambda: "discard modification message" in menu.output()))
                    self.assertFalse(os.path.exists(SHOW))
            self.assertTrue(wait_for(lambda: os.path.exists(SHOW)), menu.output()[-2000:])
            shown = {entry["label"]: entry["show"] for entry in json.loads(read(SHOW))}
            self.assertEqual(shown, {"FC": 0, "GBA": 1, "MD": 1, "PS": 1})


if __name__ == "__main__":
    require_sandbox()
    unittest.main()
