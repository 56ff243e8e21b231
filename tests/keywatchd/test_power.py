"""keywatchd: the power key's short press, 1.5 s and 6 s holds, and the
release that follows a wake-up."""
import os
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kw_support import (Keywatchd, KeywatchdTest, calls, disp_requests_since, mixer_values, named_process, read,
                        reset_between_tests, wait_calls, wait_for, write)

SUSPEND_FLAG = "/tmp/system_suspend"
LED_LR = "/sys/class/led_anim/effect_lr"


def card0_for(volume):
    return (20 - volume) * 48 // 20 if volume > 0 else 63


class ShortPress(KeywatchdTest):
    def test_panel_off_and_on_again(self):
        self.run_processes("wpa_supplicant")
        with Keywatchd(settings={"vol": 10, "brightness": 5}) as kw:
            kw.dev.tap("POWER", 0.2)
            self.assertTrue(wait_for(lambda: os.path.exists(SUSPEND_FLAG), 3), kw.output())
            self.assertEqual(mixer_values(0, 3), [card0_for(0)] * 2)
            self.assertIn("lcd_set_brightness 0", disp_requests_since(0))
            self.assertEqual(read(LED_LR), "5")
            self.assertEqual(calls("ifconfig"), [["wlan0", "down"]])
            self.assertEqual(calls("killall"), [["-15", "wpa_supplicant"], ["-15", "udhcpc"]])

            mark = len(disp_requests_since(0))
            kw.dev.tap("POWER", 0.2)
            self.assertTrue(wait_for(lambda: not os.path.exists(SUSPEND_FLAG), 3), kw.output())
            self.assertTrue(wait_calls("udhcpc"), kw.output())
            self.assertEqual(mixer_values(0, 3), [card0_for(10)] * 2)
            self.assertIn("lcd_set_brightness %d" % (5 * 216 // 10 + 4), disp_requests_since(mark))
            self.assertEqual(read(LED_LR), "1")
            # The supplicant ran when the panel went off, so Wi-Fi comes back.
            self.assertEqual(calls("ifconfig"), [["wlan0", "down"], ["wlan0", "down"], ["wlan0", "up"]])
            self.assertEqual(calls("wpa_supplicant"), [["-B", "-D", "nl80211", "-iwlan0", "-c",
                                                        "/etc/wifi/wpa_supplicant.conf", "-O", "/etc/wifi/sockets"]])
            self.assertEqual(calls("udhcpc"), [["-i", "wlan0"]])

    def test_stay_alive_keeps_the_sound(self):
        write("/tmp/stay_alive", "")
        write("/var/lib/orvani-host/alsa/card0/ctl3", "7\n7\n")
        with Keywatchd(settings={"vol": 10}) as kw:
            kw.dev.tap("POWER", 0.2)
            self.assertTrue(wait_for(lambda: os.path.exists(SUSPEND_FLAG), 3), kw.output())
            self.assertEqual(mixer_values(0, 3), [7, 7])  # never set: the sound stayed as it was
            self.assertIn("lcd_set_brightness 0", disp_requests_since(0))

    def test_key_test_mode_leaves_the_power_key_alone(self):
        write("/tmp/keytestmode", "")
        with Keywatchd() as kw:
            kw.dev.tap("POWER", 0.2)
            time.sleep(0.5)
            self.assertFalse(os.path.exists(SUSPEND_FLAG))
            self.assertFalse(kw.logged("keywatchd power value"))


class Holds(unittest.TestCase):
    def setUp(self):
        reset_between_tests()
        self.game = None
        self.start_game()
        self.osdd = named_process("orvani_osdd")

    def tearDown(self):
        for p in (self.game, self.osdd):
            p.kill()
            p.wait()

    def start_game(self):
        """A launched program as the start script runs it. It is started after
        the files are reset, so its script is still there when the shell opens it."""
        if self.game:
            self.game.kill()
            self.game.wait()
        write("/tmp/cmd_to_run.sh", "sleep 60\n")
        self.game = subprocess.Popen(["sh", "/tmp/cmd_to_run.sh"])

    def test_hold_times(self):
        # held seconds, panel toggled, launched program ended
        for held, toggled, ended in [(1.3, True, False), (1.7, False, True)]:
            with self.subTest(held=held):
                reset_between_tests()
                self.start_game()
                with Keywatchd() as kw:
                    kw.dev.tap("POWER", held)
                    time.sleep(0.3)
                    self.assertEqual(wait_for(lambda: os.path.exists(SUSPEND_FLAG), 2 if toggled else 0.5),
                                     toggled, kw.output())
                    if ended:
                        # The stand-in records its call when it has started, which
                        # takes a while on a loaded machine.
                        self.assertTrue(wait_for(lambda: calls("kill_apps.sh"), 5), kw.output())
                        self.assertEqual(calls("kill_apps.sh")[0], [str(self.game.pid)])
                        self.assertTrue(wait_for(lambda: os.path.exists("/tmp/hide_osdd"), 5))
                    else:
                        self.assertEqual(calls("kill_apps.sh"), [])
                        self.assertFalse(os.path.exists("/tmp/hide_osdd"))
                    self.assertEqual(calls("poweroff"), [])

    def test_six_seconds_power_off(self):
        with Keywatchd() as kw:
            kw.dev.key("POWER", 1)
            time.sleep(5.5)
            self.assertEqual(calls("poweroff"), [])
            self.assertFalse(os.path.exists("/tmp/poweroff_flag"))
            self.assertTrue(wait_calls("poweroff", timeout=2), kw.output())
            self.assertTrue(os.path.exists("/tmp/poweroff_flag"))
            kw.dev.key("POWER", 0)
            time.sleep(0.3)
            count = len(calls("poweroff"))
            time.sleep(0.3)
            self.assertEqual(len(calls("poweroff")), count)


class WakeRelease(unittest.TestCase):
    def setUp(self):
        reset_between_tests()

    def test_release_of_the_waking_press_is_ignored(self):
        # A FIFO for the suspend attribute: the write blocks like the real one
        # until the test lets the device "wake".
        os.unlink("/sys/power/state")
        os.mkfifo("/sys/power/state")
        with Keywatchd(settings={"dimtime": 0}, divisor=20) as kw:
            kw.dev.tap("POWER", 0.1)
            self.assertTrue(kw.wait_logged("system suspend"), kw.output())
            kw.dev.tap("POWER", 0.1)
            time.sleep(0.3)
            got = []
            reader = threading.Thread(target=lambda: got.append(read("/sys/power/state")))
            reader.start()
            reader.join(5)
            self.assertEqual(got, ["mem"])
            self.assertTrue(kw.wait_logged("power key up have been ignored"), kw.output())
            self.assertTrue(wait_for(lambda: not os.path.exists(SUSPEND_FLAG)))
            time.sleep(0.3)
            self.assertEqual(len(kw.logged("power key up, turn off lcd")), 1)
            self.assertFalse(os.path.exists(SUSPEND_FLAG))


if __name__ == "__main__":
    unittest.main()
