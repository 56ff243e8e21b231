"""The System page's whole-device actions through the real menu on the
demo's sample card: each asks in a dialog, runs under a progress dialog,
and leaves the files and the stand-ins' records the action stands for.
Nothing on the host is touched: poweroff and reboot are stand-ins."""
import glob
import json
import os
import stat
import subprocess
import unittest

from orvani_sandbox import SOURCE_DIR, clear_fake_calls, fake_calls, read, require_sandbox, wait_for, write
import deskui_harness as harness
from deskui_harness import press, settle
from settings_tab import open_settings_tab

SETTINGS = "/mnt/UDISK/system.json"
FAVOURITES = "/mnt/SDCARD/Roms/favourite2.json"
RECENT = "/mnt/SDCARD/Roms/recentlist.json"
POSITIONS = "/mnt/romwinidx.json"
HOSTAPD = "/etc/wifi/hostapd.conf"
WPA = "/etc/wifi/wpa_supplicant.conf"
WPA_FACTORY = "/etc/wifi/wpa_supplicant_original.conf"
KEY_CONFIGS = ["/mnt/SDCARD/Roms/ARCADE/.mame4all/configs/default.cfg",
               "/mnt/SDCARD/Roms/FC/.fceux/fceux.cfg", "/mnt/SDCARD/Roms/FC/.fceux/cfg/pad.cfg"]
KEPT = ["/mnt/SDCARD/Roms/ARCADE/.mame4all/configs/notes.txt", "/mnt/SDCARD/Roms/FC/.fceux/cfg/cfg.bak"]
CACHES = ["/mnt/SDCARD/Roms/FC/FC_cache7.db", "/mnt/SDCARD/Roms/FC/FC_cache.db", "/mnt/SDCARD/Roms/GBA/GBA_cache5.db"]
ROWS = ["power off", "language", "netplay", "refresh", "date", "reset", "developer", "hardware", "joystick",
        "flash", "device info"]


def caches():
    return glob.glob("/mnt/SDCARD/Roms/*/*_cache*.db")


class SystemActions(unittest.TestCase):
    def setUp(self):
        require_sandbox()
        subprocess.run([os.path.join(SOURCE_DIR, "tools/demo-card"), "/"], check=True, capture_output=True)
        harness.install()
        for path in ("/tmp/state.json", POSITIONS, FAVOURITES, RECENT):
            if os.path.exists(path):
                os.unlink(path)
        for path in KEY_CONFIGS + KEPT:
            write(path, "keys\n")
        for path in CACHES:
            write(path, "")
        write(SETTINGS, json.dumps({"brightness": 3, "vol": 9}))
        write(FAVOURITES, json.dumps({"label": "Contra", "launch": "/mnt/SDCARD/Emus/FC/launch.sh",
                                      "rompath": "/mnt/SDCARD/Roms/FC/Contra.nes", "type": 23, "order": 1}) + "\n")
        self.menu = harness.Deskui()
        self.addCleanup(self.menu.stop)
        open_settings_tab(self.menu)
        press(self.menu, "Down")
        press(self.menu, "Right", 3)  # the System cell
        press(self.menu, "Space")
        settle(self.menu, lambda s: s[-1]["type"] == 40)
        write(POSITIONS, "{}")
        clear_fake_calls()

    def choose(self, row):
        press(self.menu, "Down", ROWS.index(row))
        settle(self.menu, lambda s: s[-1].get("currpos") == ROWS.index(row))
        press(self.menu, "Space")
        settle(self.menu, lambda s: s[-1]["type"] == -1)  # the confirm dialog

    def confirm_and_wait(self, done):
        press(self.menu, "Space")  # OK
        self.assertTrue(wait_for(done, timeout=10), self.menu.output()[-3000:])

    def test_refresh_removes_the_caches_and_key_configurations_only(self):
        self.assertTrue(all(os.path.exists(path) for path in CACHES))
        self.choose("refresh")
        self.confirm_and_wait(lambda: not caches() and not os.path.exists(POSITIONS))
        # The page is back once the progress dialog has closed.
        settle(self.menu, lambda s: s[-1]["type"] == 40)
        for path in KEY_CONFIGS:
            self.assertFalse(os.path.exists(path), path)
        for path in KEPT + [FAVOURITES, SETTINGS]:
            self.assertTrue(os.path.exists(path), path)

    def test_the_tab_popup_refreshes_as_well(self):
        self.menu.send("joy down 0", "joy up 0")  # back on the Settings tab
        settle(self.menu, lambda s: s[-1]["type"] == 0)
        press(self.menu, "Escape")  # MENU: Search All, Refresh Roms
        settle(self.menu, lambda s: s[-1]["type"] == -1)
        press(self.menu, "Down")
        press(self.menu, "Space")
        self.assertTrue(wait_for(lambda: not caches() and not os.path.exists(POSITIONS), timeout=10),
                        self.menu.output()[-3000:])
        self.assertTrue(os.path.exists(FAVOURITES))

    def test_cancelling_a_dialog_does_nothing(self):
        self.choose("reset")
        press(self.menu, "Left")  # Cancel
        press(self.menu, "Space")
        settle(self.menu, lambda s: s[-1]["type"] == 40)
        self.assertTrue(os.path.exists(FAVOURITES))
        self.assertEqual(fake_calls("reboot"), [])

    def test_factory_reset(self):
        write(WPA_FACTORY, "ctrl_interface=/etc/wifi/sockets\n")
        write(WPA, "ctrl_interface=/etc/wifi/sockets\nnetwork={\n ssid=\"home\"\n psk=\"secret\"\n}\n")
        write(HOSTAPD, "interface=wlan0\nssid=My Console\nwpa_passphrase=12345678\nchannel=6\n")
        os.chmod(HOSTAPD, 0o644)
        write("/mnt/UDISK/player.json", "{}")
        write("/mnt/UDISK/.inited.lang", "1")
        self.choose("reset")
        self.confirm_and_wait(lambda: fake_calls("reboot") == [[]])
        for path in (FAVOURITES, RECENT, SETTINGS, POSITIONS, "/mnt/UDISK/player.json", "/mnt/UDISK/.inited.lang"):
            self.assertFalse(os.path.exists(path), path)
        self.assertEqual(read(WPA), read(WPA_FACTORY))
        lines = read(HOSTAPD).splitlines()
        self.assertIn("ssid=ORVANI-AP", lines)
        self.assertIn("interface=wlan0", lines)
        passphrase = [line for line in lines if line.startswith("wpa_passphrase=")]
        self.assertEqual(len(passphrase), 1)
        self.assertRegex(passphrase[0], r"^wpa_passphrase=[a-km-np-z2-9]{12}$")
        self.assertEqual(stat.S_IMODE(os.stat(HOSTAPD).st_mode), 0o600)
        # The page closed after the reset writes no settings back.
        settle(self.menu, lambda s: s[-1]["type"] == 40)
        self.menu.send("joy down 0", "joy up 0")
        settle(self.menu, lambda s: s[-1]["type"] == 0)
        self.assertFalse(os.path.exists(SETTINGS), "a save after the reset undid it")

    def test_power_off_and_flash_mode_run_their_commands(self):
        self.choose("flash")
        self.confirm_and_wait(lambda: fake_calls("reboot") == [["efex"]])
        settle(self.menu, lambda s: s[-1]["type"] == 40)
        press(self.menu, "Up", ROWS.index("flash"))
        settle(self.menu, lambda s: s[-1].get("currpos") == 0)
        press(self.menu, "Space")
        settle(self.menu, lambda s: s[-1]["type"] == -1)
        self.confirm_and_wait(lambda: fake_calls("poweroff") == [[]])


if __name__ == "__main__":
    unittest.main()
