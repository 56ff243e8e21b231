"""The Date and Time pages through the real menu on the demo's sample card:
the zone picker opening on the zone in use and taking the next one, the
24-hour and network-time switches (the date row comes with the second
off), the date set through the stand-ins of date and hwclock, and what
closing saves."""
import datetime
import json
import os
import subprocess
import unittest

from orvani_sandbox import SOURCE_DIR, clear_fake_calls, fake_calls, read, require_sandbox, wait_for, write
import deskui_harness as harness
from deskui_harness import press, settle
from settings_tab import open_settings_tab

SETTINGS = "/mnt/UDISK/system.json"


class DateAndTime(unittest.TestCase):
    def setUp(self):
        require_sandbox()
        subprocess.run([os.path.join(SOURCE_DIR, "tools/demo-card"), "/"], check=True, capture_output=True)
        harness.install()
        if os.path.exists("/tmp/state.json"):
            os.unlink("/tmp/state.json")
        write(SETTINGS, json.dumps({"timezone": "Europe/Paris", "24hourclock": 1, "usenetworktime": 1}))
        self.menu = harness.Deskui(env={"TZ": "UTC"})
        self.addCleanup(self.menu.stop)
        open_settings_tab(self.menu)
        press(self.menu, "Down")
        press(self.menu, "Right", 3)
        press(self.menu, "Space")
        settle(self.menu, lambda s: s[-1]["type"] == 40)
        press(self.menu, "Down", 4)  # Date And Time (with the sample card's second language)
        settle(self.menu, lambda s: s[-1].get("currpos") == 4)
        press(self.menu, "Space")
        settle(self.menu, lambda s: s[-1]["type"] == 42)
        clear_fake_calls()

    def test_zone_switches_and_the_date(self):
        menu = self.menu
        # The zone picker opens inside Europe on Paris; the next zone is taken.
        press(menu, "Space")
        settle(menu, lambda s: s[-1]["type"] == 43)
        zones = sorted(os.listdir("/usr/share/zoneinfo/Europe"))
        press(menu, "Down")
        press(menu, "Space")
        settle(menu, lambda s: s[-1]["type"] == 42)
        following = zones[zones.index("Paris") + 1]
        self.assertEqual(os.readlink("/tmp/localtime"), "/usr/share/zoneinfo/Europe/" + following)
        self.assertEqual(json.loads(read(SETTINGS))["timezone"], "Europe/" + following)

        # With network time there is no date row: down from the last row wraps.
        press(menu, "Down", 3)
        self.assertEqual(settle(menu, lambda s: s[-1].get("currpos") == 0)[-1]["currpos"], 0)
        press(menu, "Down")
        press(menu, "Space")  # 24-hour clock off
        press(menu, "Down")
        press(menu, "Space")  # network time off: the date row comes
        press(menu, "Down")
        settle(menu, lambda s: s[-1].get("currpos") == 3)
        self.assertIn("disable ntpd service", menu.output())

        # Set Date left unchanged sets nothing.
        press(menu, "Space")
        settle(menu, lambda s: s[-1]["type"] == 44)
        menu.send("joy down 0", "joy up 0")
        settle(menu, lambda s: s[-1]["type"] == 42)
        self.assertEqual(fake_calls("date"), [])

        # One year on: the date and the hardware clock are set.
        before = datetime.datetime.now(datetime.timezone.utc)
        press(menu, "Space")
        settle(menu, lambda s: s[-1]["type"] == 44)
        press(menu, "Right")
        menu.send("joy down 0", "joy up 0")
        settle(menu, lambda s: s[-1]["type"] == 42)
        self.assertTrue(wait_for(lambda: fake_calls("hwclock") == [["-w"]]), fake_calls())
        (call,) = fake_calls("date")
        self.assertEqual(call[0], "-s")
        set_to = datetime.datetime.strptime(call[1], "%Y-%m-%d %H:%M:%S")
        self.assertEqual(set_to.year, before.year + 1)
        self.assertLess(abs((set_to.replace(year=before.year) - before.replace(tzinfo=None)).total_seconds()), 120)
        self.assertEqual([p for p, *_ in fake_calls()].index("date"), 0, "date before hwclock")

        os.unlink(SETTINGS)
        menu.send("joy down 0", "joy up 0")
        settle(menu, lambda s: s[-1]["type"] == 40)
        saved = json.loads(read(SETTINGS))
        self.assertEqual((saved["24hourclock"], saved["usenetworktime"], saved["timezone"]),
                         (0, 0, "Europe/" + following))


if __name__ == "__main__":
    unittest.main()
