"""The hardware tests through the real menu on the demo's sample card: the
key test from the System page (the key daemon's flag exactly while it is
up), and the test list that a saved window stack names, its LCD and SD card
tests writing their verdicts to the result file at once, and the stress
test handed to the start script."""
import json
import os
import struct
import subprocess
import time
import unittest

from orvani_sandbox import SOURCE_DIR, read, require_sandbox, wait_for, write
import deskui_harness as harness
from deskui_harness import press, settle
from settings_tab import open_settings_tab

RESULT = "/mnt/test_result.json"
FLAG = "/tmp/keytestmode"
SERIAL = "/var/lib/orvani-host/serial-number"
STRESS = "/tmp/.stress_start_time"
HANDOFF = "/tmp/cmd_to_run.sh"


def verdicts(*values):
    text = json.dumps({"testitem%d" % i: v for i, v in enumerate(values)} | {"serial": "0A1B2C3D4E"},
                      separators=(",", ":"))
    return (text + "\n").encode()


class HardwareTests(unittest.TestCase):
    def setUp(self):
        require_sandbox()
        subprocess.run([os.path.join(SOURCE_DIR, "tools/demo-card"), "/"], check=True, capture_output=True)
        harness.install()
        write(SERIAL, "0a1b2c3d4e\n")
        for path in ("/tmp/state.json", RESULT, FLAG, STRESS, HANDOFF):
            if os.path.exists(path):
                os.unlink(path)

    def test_key_test_holds_the_flag_while_it_is_up(self):
        write(FLAG, "left by a crash")
        menu = harness.Deskui()
        self.addCleanup(menu.stop)
        stack = menu.dump()["stack"]
        self.assertFalse(os.path.exists(FLAG), "a stale flag survived the start")
        open_settings_tab(menu)
        press(menu, "Down")
        press(menu, "Right", 3)
        press(menu, "Space")
        settle(menu, lambda s: s[-1]["type"] == 40)
        press(menu, "Down", 7)  # Hardware Test
        settle(menu, lambda s: s[-1].get("currpos") == 7)
        press(menu, "Space")
        settle(menu, lambda s: s[-1]["type"] == 52)
        self.assertTrue(os.path.exists(FLAG))
        menu.send("key down Up")
        menu.shot("/tmp/key-test.png")
        menu.send("key up Up", "key down Return", "key up Return")  # START alone stays
        self.assertEqual(menu.dump()["stack"][-1]["type"], 52)
        menu.send("key down Escape", "key down Return", "key up Return")  # MENU, then START
        settle(menu, lambda s: s[-1]["type"] == 40)
        self.assertFalse(os.path.exists(FLAG))
        self.assertFalse(os.path.exists(RESULT), "the key test gives no verdict")

    def test_the_list_runs_its_tests_and_writes_the_verdicts(self):
        write(RESULT, verdicts(1, 0, 0, -1, 0).decode())
        write("/tmp/state.json", json.dumps({"list": [{"title": 214, "type": 48}, {"title": 214, "type": 0},
                                                       {"title": 31, "type": 19}]}))
        write("/mnt/SDCARD/test/dino.zip", "zip")
        menu = harness.Deskui()
        self.addCleanup(menu.stop)
        settle(menu, lambda s: s[-1]["type"] == 19)
        menu.shot("/tmp/hw-list.png")

        press(menu, "Down")  # LCD Test
        press(menu, "Space")
        settle(menu, lambda s: s[-1]["type"] == 52)
        press(menu, "Right")
        press(menu, "Space")  # A: pass
        settle(menu, lambda s: s[-1]["type"] == 19)
        self.assertEqual(read(RESULT, "rb"), verdicts(1, 1, 0, -1, 0))

        press(menu, "Down", 3)  # SD Card Test
        press(menu, "Space")
        settle(menu, lambda s: s[-1]["type"] == 52)
        self.assertTrue(wait_for(lambda: "read 2097152 bytes" in menu.output(), timeout=20), menu.output()[-2000:])
        press(menu, "Space")
        settle(menu, lambda s: s[-1]["type"] == 19)
        self.assertEqual(read(RESULT, "rb"), verdicts(1, 1, 0, -1, 1))
        self.assertFalse(os.path.exists("/mnt/SDCARD/testfile"))

        press(menu, "Down")  # Stress Test: handed to the start script
        before = int(time.time())
        press(menu, "Space")
        self.assertEqual(menu.wait(), 0)
        self.assertEqual(read(HANDOFF),
                         "cd /usr/orvani/bin/;HOME=/mnt/SDCARD/test/  /usr/orvani/bin/mame4allx "
                         "/mnt/SDCARD/test/dino.zip")
        (start,) = struct.unpack("=i", read(STRESS, "rb"))
        self.assertLessEqual(abs(start - before), 5)


if __name__ == "__main__":
    unittest.main()
