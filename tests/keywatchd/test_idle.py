"""keywatchd: dimming, panel-off and suspend after idle time, with Wi-Fi and
Bluetooth stopped and restored around them. The daemon's idle times are
shortened twentyfold through its test hook (60 s panel-off: 3 s)."""
import os
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kw_support import (Keywatchd, KeywatchdTest, calls, disp_requests_since, fake_calls, mixer_values, read,
                        set_fake_output, slots, wait_for, write)

SUSPEND_FLAG = "/tmp/system_suspend"
RFKILL = "/sys/class/rfkill/rfkill0/state"
POWER_STATE = "/sys/power/state"


def blocking_power_state():
    """The suspend attribute as a FIFO: the daemon's write blocks, as on the
    console, until wake() lets the device wake up."""
    os.unlink(POWER_STATE)
    os.mkfifo(POWER_STATE)


def wake():
    got = []
    reader = threading.Thread(target=lambda: got.append(read(POWER_STATE)))
    reader.start()
    reader.join(5)
    return got


class IdleSequence(KeywatchdTest):
    def test_dim_panel_off_suspend_and_wake(self):
        blocking_power_state()
        write("/tmp/bluetooth_ready", "")
        write("/tmp/btdev_addr", "00:11:22:33:44:55")
        with Keywatchd(settings={"dimtime": 1, "vol": 10, "brightness": 5}, divisor=20) as kw:
            self.assertTrue(kw.wait_logged("dim lcd"), kw.output())
            self.assertTrue(wait_for(lambda: "lcd_set_brightness 1" in disp_requests_since(0)), kw.output())
            self.assertFalse(os.path.exists(SUSPEND_FLAG))
            self.assertTrue(kw.wait_logged("turn off lcd", timeout=6), kw.output())
            self.assertTrue(wait_for(lambda: os.path.exists(SUSPEND_FLAG)))
            self.assertTrue(kw.wait_logged("system suspend"), kw.output())
            # Asleep: sound, backlight and radio off, Bluetooth flags gone.
            self.assertEqual(mixer_values(0, 3), [63, 63])
            self.assertEqual(read("/sys/class/led_anim/effect_lr"), "5")
            self.assertEqual(read(RFKILL), "0")
            self.assertFalse(os.path.exists("/tmp/bluetooth_ready"))
            self.assertFalse(os.path.exists("/tmp/btdev_addr"))
            mark = len(disp_requests_since(0))
            self.assertEqual(wake(), ["mem"])
            self.assertTrue(wait_for(lambda: not os.path.exists(SUSPEND_FLAG)), kw.output())
            self.assertTrue(os.path.exists("/tmp/wakeup_from_suspend"))
            self.assertEqual(read(RFKILL), "1")
            self.assertEqual(mixer_values(0, 3), [24, 24])
            self.assertIn("lcd_set_brightness %d" % (5 * 216 // 10 + 4), disp_requests_since(mark))
            self.assertEqual(read("/sys/class/led_anim/effect_lr"), "1")
            self.assertTrue(kw.wait_logged("system wakeup startbt 0 , startwifi 0"), kw.output())

    def test_radios_are_stopped_and_restored(self):
        blocking_power_state()
        self.run_processes("hciattach", "bluetoothd", "bluealsa", "orvani_btmanager", "wpa_supplicant")
        set_fake_output("hciconfig", "hci0:\tType: Primary  Bus: UART\n\tUP RUNNING \n")
        with Keywatchd(settings={"dimtime": 1}, divisor=20) as kw:
            self.assertTrue(kw.wait_logged("system suspend", timeout=8), kw.output())
            before = fake_calls()
            self.assertEqual(wake(), ["mem"])
            self.assertTrue(wait_for(lambda: not os.path.exists(SUSPEND_FLAG), 8), kw.output())
            self.assertTrue(wait_for(lambda: calls("orvani_btmanager")))
            after = fake_calls()[len(before):]
            self.assertEqual([c for c in before if c[0] != "udhcpc"][-7:], [
                ["ifconfig", "wlan0", "down"], ["killall", "-15", "wpa_supplicant"], ["killall", "-15", "udhcpc"],
                ["hciattach", "stop"], ["bluetoothd", "stop"], ["killall", "-15", "bluealsa"],
                ["killall", "-9", "orvani_btmanager"]])
            self.assertEqual([c for c in after if c[0] != "udhcpc"], [
                ["ifconfig", "wlan0", "down"], ["killall", "-15", "wpa_supplicant"], ["killall", "-15", "udhcpc"],
                ["ifconfig", "wlan0", "up"],
                ["wpa_supplicant", "-B", "-D", "nl80211", "-iwlan0", "-c", "/etc/wifi/wpa_supplicant.conf",
                 "-O", "/etc/wifi/sockets"],
                ["hciattach", "start"], ["hciconfig", "hci0", "up"], ["hciconfig"], ["bluetoothd", "start"],
                ["bluetoothctl", "power", "on"], ["orvani_btmanager"]])
            self.assertTrue(kw.wait_logged("system wakeup startbt 1 , startwifi 1"), kw.output())

    def test_wait_for_the_adapter_is_bounded(self):
        self.run_processes("hciattach", "bluetoothd", "bluealsa")
        with Keywatchd(settings={"dimtime": 1}, divisor=20) as kw:
            self.assertTrue(kw.wait_logged("hci0 not up after", timeout=15), kw.output())
            self.assertTrue(wait_for(lambda: calls("bluetoothd") and calls("bluetoothd")[-1] == ["start"]))
            self.assertTrue(wait_for(lambda: not os.path.exists(SUSPEND_FLAG)), kw.output())
            self.assertEqual(calls("hciconfig").count([]), 20)

    def test_refused_suspend_is_no_wake_up(self):
        os.unlink(POWER_STATE)
        os.mkdir(POWER_STATE)
        with Keywatchd(settings={"dimtime": 1}, divisor=20) as kw:
            self.assertTrue(kw.wait_logged("system suspend refused", timeout=8), kw.output())
            # The radio is given back right after the line is logged.
            self.assertTrue(wait_for(lambda: read(RFKILL) == "1"), kw.output())
            self.assertTrue(os.path.exists(SUSPEND_FLAG))
            self.assertFalse(os.path.exists("/tmp/wakeup_from_suspend"))
            self.assertFalse(kw.logged("system wakeup"))
            # Tried again after the same idle time, not at once.
            self.assertTrue(kw.wait_logged("preparing suspend", count=2, timeout=3), kw.output())
            self.assertLess(len(kw.logged("preparing suspend")), 5)

    def test_activity_postpones_each_step(self):
        with Keywatchd(settings={"dimtime": 1}, divisor=20) as kw:
            self.assertTrue(kw.wait_logged("dim lcd"), kw.output())
            for _ in range(8):
                kw.dev.tap("B")
                time.sleep(0.4)
            # Each key lights the dimmed screen again and restarts the clock.
            self.assertFalse(kw.logged("turn off lcd"))
            self.assertGreaterEqual(len(kw.logged("quit dimmed state")), 4)


class WhatKeepsItAwake(KeywatchdTest):
    def test_dim_time_zero_never_dims_but_a_panel_off_still_suspends(self):
        with Keywatchd(settings={"dimtime": 0}, divisor=20) as kw:
            time.sleep(1.2)
            self.assertFalse(kw.logged("dim lcd"))
            kw.dev.tap("POWER", 0.1)
            self.assertTrue(kw.wait_logged("system suspend", timeout=10), kw.output())

    def test_stay_awake_stops_dimming(self):
        write("/tmp/stay_awake", "")
        with Keywatchd(settings={"dimtime": 1}, divisor=20) as kw:
            time.sleep(1.2)
            self.assertFalse(kw.logged("dim lcd"))
            self.assertNotIn("lcd_set_brightness 1", disp_requests_since(0))

    def test_stay_alive_stops_the_suspend_but_not_the_idle_panel_off(self):
        write("/tmp/stay_alive", "")
        with Keywatchd(settings={"dimtime": 1, "vol": 10}, divisor=20) as kw:
            self.assertTrue(kw.wait_logged("turn off lcd", timeout=6), kw.output())
            self.assertTrue(wait_for(lambda: mixer_values(0, 3) == [63, 63]))
            time.sleep(1.5)
            self.assertFalse(kw.logged("preparing suspend"))
            kw.dev.tap("VOLUP")
            self.assertTrue(wait_for(lambda: slots()[0] == 11), kw.output())

    def test_music_player_keeps_the_screen_dimmed(self):
        self.run_processes("mplayer")
        # Fiftyfold: the panel-off test comes every 1.2 s.
        with Keywatchd(settings={"dimtime": 1}, divisor=50) as kw:
            self.assertTrue(kw.wait_logged("do not turn off lcd as mplayer is running", count=2, timeout=5),
                            kw.output())
            self.assertFalse(kw.logged("turn off lcd now"))
            self.assertFalse(os.path.exists(SUSPEND_FLAG))


if __name__ == "__main__":
    unittest.main()
