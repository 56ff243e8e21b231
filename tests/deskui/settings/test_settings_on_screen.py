"""The settings pages through the real menu on the demo's sample card: each
page opened from the Settings tab's grid (and the System and Homepage
pages), values changed with LEFT and RIGHT, and what the rows bind (the
slots, the device files, the quick-menu combination file) and what
closing saves (system.json) checked from outside."""
import json
import os
import subprocess
import unittest

from orvani_sandbox import HOST_STATE, SOURCE_DIR, read, require_sandbox, slots, wait_for, write
import deskui_harness as harness
from deskui_harness import press, settle
from settings_tab import open_settings_tab

SETTINGS = "/mnt/UDISK/system.json"
ATTRS = "/sys/devices/virtual/disp/disp/attr/"
SHOTS = "/tmp/settings-shots"
# The Settings grid of a device without Bluetooth, two rows of four.
GRID = {"display": (0, 0), "volume": (0, 1), "theme": (1, 0), "keymap": (1, 1), "homepage": (1, 2),
        "system": (1, 3)}
# Rows of the System page with the sample card's second language.
SYSTEM_ROWS = ["power off", "language", "netplay", "refresh", "date", "reset", "developer", "hardware",
               "joystick", "flash", "device info"]


def settings_file():
    return json.loads(read(SETTINGS))


class SettingsOnScreen(unittest.TestCase):
    def setUp(self):
        require_sandbox()
        subprocess.run([os.path.join(SOURCE_DIR, "tools/demo-card"), "/"], check=True, capture_output=True)
        harness.install()
        os.makedirs(SHOTS, exist_ok=True)
        for path in ("/tmp/state.json", "/mnt/romwinidx.json", "/tmp/orvani_osd/hotkeyshow"):
            if os.path.exists(path):
                os.unlink(path)

    def start(self, **stored):
        """The menu on its Settings tab, with these members in system.json."""
        write(SETTINGS, json.dumps(stored))
        self.menu = harness.Deskui()
        self.addCleanup(self.menu.stop)
        open_settings_tab(self.menu)
        return self.menu

    def open_cell(self, name, type_):
        row, column = GRID[name]
        press(self.menu, "Down", row)
        press(self.menu, "Right", column)
        press(self.menu, "Space")
        return settle(self.menu, lambda s: s[-1]["type"] == type_)[-1]

    def on_row(self, row):
        settle(self.menu, lambda s: s[-1].get("currpos") == row)

    def close_page(self, below):
        self.menu.send("joy down 0", "joy up 0")  # B
        settle(self.menu, lambda s: s[-1]["type"] == below)

    def test_display_page_applies_each_row_and_saves_on_close(self):
        menu = self.start(brightness=4, ledswitch=0, ledvalue=7, dimtime=300, colortemperature=10)
        page = self.open_cell("display", 36)
        self.assertEqual(page["title"], 142)
        menu.shot(SHOTS + "/display.png")

        press(menu, "Right")  # Brightness 4 -> 5
        self.assertTrue(wait_for(lambda: slots()[1] == 5), slots())
        self.assertTrue(wait_for(lambda: read(HOST_STATE + "/disp_brightness").strip() != ""))
        press(menu, "Down")
        self.on_row(1)
        press(menu, "Space")  # LED on with level 7
        self.assertTrue(wait_for(lambda: read("/sys/class/led_anim/max_scale") == "28"),
                        read("/sys/class/led_anim/max_scale"))
        self.assertEqual(slots()[8], 1)
        press(menu, "Down")
        press(menu, "Right", 5)  # LED brightness stops at 10
        self.assertTrue(wait_for(lambda: read("/sys/class/led_anim/max_scale") == "40"))
        self.assertEqual(slots()[10], 10)
        press(menu, "Down")
        press(menu, "Right")  # Lock screen 5 -> 10 minutes
        self.assertTrue(wait_for(lambda: slots()[13] == 600), slots())
        press(menu, "Down", 3)
        self.on_row(6)
        press(menu, "Left", 12)  # Colour temperature stops at 0: -50
        self.assertTrue(wait_for(lambda: read(ATTRS + "color_temperature") == "-50"))
        press(menu, "Down")
        self.on_row(7)
        press(menu, "Right")
        self.assertTrue(wait_for(lambda: read(ATTRS + "enhance_bright") == "60"))
        menu.shot(SHOTS + "/display-changed.png")

        os.unlink(SETTINGS)
        self.close_page(0)
        saved = settings_file()
        self.assertEqual((saved["brightness"], saved["ledswitch"], saved["ledvalue"], saved["dimtime"]),
                         (5, 1, 10, 600))
        self.assertEqual((saved["colortemperature"], saved["colorbrightness"]), (0, 6))

    def test_keymap_page_publishes_the_shortcut_and_swaps_the_buttons(self):
        menu = self.start(osdshortcut=20, bconfirm=0, keymap=0)
        self.open_cell("keymap", 39)
        press(menu, "Right")  # Keymap: rotated
        self.assertTrue(wait_for(lambda: slots()[2] == 1))
        press(menu, "Down", 2)
        self.on_row(2)
        press(menu, "Right")
        self.assertTrue(wait_for(lambda: slots()[18] == 21))
        self.assertEqual(read("/tmp/orvani_osd/hotkeyshow", "rb"), b"OFF")
        press(menu, "Right")  # stays on the last one, written again
        press(menu, "Up")
        self.on_row(1)
        self.assertEqual(slots()[18], 21)
        self.assertEqual(read("/tmp/orvani_osd/hotkeyshow", "rb"), b"OFF")
        press(menu, "Left")  # Confirmation button: B
        self.assertTrue(wait_for(lambda: slots()[19] == 1))
        menu.shot(SHOTS + "/keymap.png")
        # Swapped, A is the back button.
        press(menu, "Space")
        settle(menu, lambda s: s[-1]["type"] == 0)
        saved = settings_file()
        self.assertEqual((saved["keymap"], saved["osdshortcut"], saved["bconfirm"]), (1, 21, 1))

    def test_volume_page_sets_the_cards_and_the_motor(self):
        menu = self.start(vol=19, mute=1, rumblelevel=2, enablekeytone=1)
        self.open_cell("volume", 37)
        press(menu, "Right", 2)  # stops at 20, unmuted
        self.assertTrue(wait_for(lambda: slots()[0] == 20 and slots()[3] == 0), slots())
        card0 = HOST_STATE + "/alsa/card0/ctl3"
        self.assertTrue(wait_for(lambda: os.path.exists(card0)))
        press(menu, "Down", 2)
        self.on_row(2)
        press(menu, "Right")  # Rumble 2 -> 3, with a test pulse
        self.assertTrue(wait_for(lambda: slots()[12] == 3))
        self.assertTrue(wait_for(lambda: read("/sys/class/motor/voltage").strip() != ""))
        press(menu, "Down")
        press(menu, "Space")  # Key tone off
        self.on_row(3)
        self.close_page(0)
        saved = settings_file()
        self.assertEqual((saved["vol"], saved["mute"], saved["rumblelevel"], saved["enablekeytone"]),
                         (20, 0, 3, 0))

    def test_system_page_opens_device_info_and_developer(self):
        write(HOST_STATE + "/serial-number", "0a1b2c3d4e\n")
        menu = self.start(netplay=0)
        page = self.open_cell("system", 40)
        self.assertEqual(page["title"], 143)
        menu.shot(SHOTS + "/system.png")
        press(menu, "Down", SYSTEM_ROWS.index("netplay"))
        press(menu, "Space")
        self.assertTrue(wait_for(lambda: slots()[6] == 1))
        press(menu, "Up", SYSTEM_ROWS.index("netplay") + 1)  # up from the first row: the last
        self.on_row(SYSTEM_ROWS.index("device info"))
        press(menu, "Space")
        info = settle(menu, lambda s: s[-1]["type"] == 17)[-1]
        self.assertEqual(info["title"], 30)
        menu.shot(SHOTS + "/device-info.png")
        self.close_page(40)

        press(menu, "Up", len(SYSTEM_ROWS) - 1 - SYSTEM_ROWS.index("developer"))
        self.on_row(SYSTEM_ROWS.index("developer"))
        press(menu, "Space")
        settle(menu, lambda s: s[-1]["type"] == 51)
        press(menu, "Space")  # Enable SSH
        os.unlink(SETTINGS)
        self.close_page(40)
        self.assertFalse(os.path.exists(SETTINGS), "the Developer page saved")
        self.close_page(0)
        saved = settings_file()
        self.assertEqual((saved["enablessh"], saved["netplay"]), (1, 1))

    def test_homepage_rows_follow_the_navigation_switch_and_tabs_hide(self):
        menu = self.start(enablehome=1, focusontab=1, favoritetab=1)
        self.open_cell("homepage", 49)
        press(menu, "Space")  # navigation page off: the focus row goes
        press(menu, "Down", 2)
        self.on_row(0)  # two rows: down twice comes back
        press(menu, "Space")  # on again: three rows
        press(menu, "Down", 2)
        self.on_row(2)
        press(menu, "Space")
        settle(menu, lambda s: s[-1]["type"] == 50)
        press(menu, "Space")  # Favorites off
        self.close_page(49)
        self.close_page(0)
        saved = settings_file()
        self.assertEqual((saved["enablehome"], saved["favoritetab"]), (1, 0))
        # The tab window follows: one tab fewer, on Settings.
        stack = settle(menu, lambda s: s[-1]["type"] == 0 and s[-1].get("tabidx") == len(s[-1]["tabstate"]) - 1)
        self.assertNotIn("Favorites", json.dumps(stack[-1]))


if __name__ == "__main__":
    unittest.main()
