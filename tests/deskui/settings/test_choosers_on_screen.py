"""The theme and language choosers through the real menu on the demo's
sample card (the built-in theme and "Ocean"; English and French): the
preview toast of the focused theme, the switch with its hand-off files and
its save, choosing the theme in use, and the language reaching the
settings file when the System page closes."""
import json
import os
import subprocess
import unittest

from orvani_sandbox import SOURCE_DIR, read, require_sandbox, wait_for, write
import deskui_harness as harness
from deskui_harness import press, settle
from settings_tab import open_settings_tab

SETTINGS = "/mnt/UDISK/system.json"
TOAST = "/tmp/orvani_osd/osd_toast_msg"
OSD_THEME = "/tmp/orvani_osd/theme_file"
MUSIC_THEME = "/tmp/orvani_music/theme_file"
OCEAN = "/mnt/SDCARD/Themes/Ocean/"
SHOTS = "/tmp/settings-shots"


class Choosers(unittest.TestCase):
    def setUp(self):
        require_sandbox()
        subprocess.run([os.path.join(SOURCE_DIR, "tools/demo-card"), "/"], check=True, capture_output=True)
        harness.install()
        os.makedirs(SHOTS, exist_ok=True)
        for path in ("/tmp/state.json", TOAST):
            if os.path.exists(path):
                os.unlink(path)
        write(SETTINGS, json.dumps({"theme": "../res/", "language": "en.lang"}))
        self.menu = harness.Deskui()
        self.addCleanup(self.menu.stop)
        open_settings_tab(self.menu)

    def open_theme_page(self, from_first_cell=True):
        if from_first_cell:
            press(self.menu, "Down")  # the Theme cell, first of the second row
        press(self.menu, "Space")
        settle(self.menu, lambda s: s[-1]["type"] == 24)

    def test_preview_switch_and_the_theme_in_use(self):
        self.open_theme_page()
        self.assertFalse(os.path.exists(TOAST), "the built-in row has no preview")
        press(self.menu, "Down")  # Ocean
        self.assertTrue(wait_for(lambda: os.path.exists(TOAST)), self.menu.output()[-2000:])
        toast = json.loads(read(TOAST))
        self.assertEqual(toast["id"], "com.orvani.osd.msg.themepreview")
        self.assertEqual(toast["bg"], OCEAN + "preview.png")
        self.assertEqual(list(toast), ["type", "id", "duration", "size", "x", "y", "w", "h", "message", "font",
                                       "icon", "bg", "fontsize", "fontcolor"])
        os.unlink(OSD_THEME)
        press(self.menu, "Space")
        settle(self.menu, lambda s: s[-1]["type"] == 0)
        self.assertTrue(wait_for(lambda: os.path.exists(OSD_THEME)))
        self.assertEqual(read(OSD_THEME, "rb"), b"/mnt/SDCARD/Themes/Ocean/skin/osdd_resource/")
        self.assertEqual(read(MUSIC_THEME, "rb"), b"/mnt/SDCARD/Themes/Ocean/skin/osdd_resource/")
        self.assertEqual(json.loads(read(SETTINGS))["theme"], OCEAN)
        self.assertIn("init_skin " + OCEAN, self.menu.output())
        self.menu.shot(SHOTS + "/ocean.png")

        # The theme in use again: the page closes, nothing reloads or is written.
        os.unlink(OSD_THEME)
        os.unlink(SETTINGS)
        # The grid keeps its cursor on the Theme cell across the switch.
        self.open_theme_page(from_first_cell=False)
        press(self.menu, "Down")
        press(self.menu, "Space")
        settle(self.menu, lambda s: s[-1]["type"] == 0)
        self.menu.dump()
        self.assertFalse(os.path.exists(OSD_THEME))
        self.assertFalse(os.path.exists(SETTINGS))

        # Back to the built-in theme: its folder as it is.
        self.open_theme_page(from_first_cell=False)
        press(self.menu, "Space")
        settle(self.menu, lambda s: s[-1]["type"] == 0)
        self.assertTrue(wait_for(lambda: os.path.exists(OSD_THEME)))
        self.assertEqual(read(OSD_THEME, "rb"), b"../res/")
        self.assertEqual(read(MUSIC_THEME, "rb"), b"../res/")
        self.assertEqual(json.loads(read(SETTINGS))["theme"], "../res/")

    def test_the_language_reaches_the_file_with_the_system_page(self):
        press(self.menu, "Down")
        press(self.menu, "Right", 3)
        press(self.menu, "Space")
        settle(self.menu, lambda s: s[-1]["type"] == 40)
        press(self.menu, "Down")  # Language
        press(self.menu, "Space")
        settle(self.menu, lambda s: s[-1]["type"] == 22)
        os.unlink(SETTINGS)
        press(self.menu, "Down")  # the second language file
        press(self.menu, "Space")
        settle(self.menu, lambda s: s[-1]["type"] == 40)
        self.assertFalse(os.path.exists(SETTINGS), "the Language page saved")
        self.menu.shot(SHOTS + "/system-fr.png")
        self.menu.send("joy down 0", "joy up 0")
        settle(self.menu, lambda s: s[-1]["type"] == 0)
        self.assertEqual(json.loads(read(SETTINGS))["language"], "fr.lang")
        self.assertIn("switch language to fr.lang", self.menu.output())


if __name__ == "__main__":
    unittest.main()
