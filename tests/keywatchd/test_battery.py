"""keywatchd: the routine check of charger and battery, and the Bluetooth
audio service beside a running Bluetooth daemon. Passes come twentyfold
faster through the daemon's test hook (one every 50 ms)."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kw_support import (Keywatchd, KeywatchdTest, calls, read, reset_between_tests, wait_calls, wait_calls_settled,
                        wait_for, wait_scripts_ended, write)

BATTERY = "/sys/class/power_supply/axp2202-battery/"
USB = "/sys/class/power_supply/axp2202-usb/online"


def set_battery(capacity=None, charging=None, usb=None):
    if capacity is not None:
        write(BATTERY + "capacity", "%s\n" % capacity)
    if charging is not None:
        write(BATTERY + "status", "Charging\n" if charging else "Discharging\n")
    if usb is not None:
        write(USB, "1\n" if usb else "0\n")


def expected_messages(checks, shown):
    every = 6 if shown > 5 else 3
    return len([n for n in range(checks) if n % every == 1])


class Battery(unittest.TestCase):
    def setUp(self):
        reset_between_tests()

    def test_charger_messages_once_per_change(self):
        set_battery(capacity=63, usb=True)
        with Keywatchd(divisor=20) as kw:
            self.assertTrue(wait_calls("show_charger_on_msg.sh"), kw.output())
            time.sleep(0.3)
            self.assertEqual(calls("show_charger_on_msg.sh"), [["63%"]])
            set_battery(usb=False)
            self.assertTrue(wait_calls("show_charger_off_msg.sh"), kw.output())
            set_battery(charging=True)
            self.assertTrue(wait_calls("show_charger_on_msg.sh", 2), kw.output())
            time.sleep(0.3)
            self.assertEqual(calls("show_charger_off_msg.sh"), [["63%"]])
            self.assertEqual(len(calls("show_charger_on_msg.sh")), 2)
            # No warning was given, so there is no LED animation to stop.
            self.assertEqual(calls("low_battery_led.sh"), [])

    def test_low_battery_warning_rhythm(self):
        # capacity, blink test flag, level shown
        for capacity, blink, shown in [(8, False, 8), (4, False, 4), (57, True, 0)]:
            with self.subTest(capacity=capacity, blink=blink):
                reset_between_tests()
                set_battery(capacity=capacity)
                if blink:
                    write("/tmp/blink_test_flag", "")
                with Keywatchd(divisor=20) as kw:
                    self.assertTrue(wait_calls("low_battery_led.sh", 8, timeout=10), kw.output())
                kw.stop()
                self.assertTrue(wait_scripts_ended("/usr/orvani/bin/low_battery_led.sh",
                                                   "/usr/orvani/osd/show_battery_low_msg.sh"))
                self.assertTrue(wait_calls_settled("low_battery_led.sh", "show_battery_low_msg.sh"))
                checks = len(calls("low_battery_led.sh"))
                self.assertEqual(set(map(tuple, calls("low_battery_led.sh"))), {("1",)})
                messages = calls("show_battery_low_msg.sh")
                self.assertIn(len(messages), (expected_messages(checks, shown), expected_messages(checks - 1, shown)))
                self.assertEqual(set(map(tuple, messages)), {(str(shown),)})

    def test_charger_after_a_warning_stops_the_animation(self):
        set_battery(capacity=8)
        with Keywatchd(divisor=20) as kw:
            self.assertTrue(wait_calls("low_battery_led.sh"), kw.output())
            set_battery(usb=True)
            self.assertTrue(wait_for(lambda: ["0"] in calls("low_battery_led.sh")), kw.output())
            self.assertEqual(read("/sys/class/led_anim/effect_m"), "0")
            self.assertEqual(read("/sys/class/led_anim/effect_lr"), "0")
            self.assertTrue(wait_calls("show_charger_on_msg.sh"))

    def test_empty_battery_powers_off(self):
        set_battery(capacity=1)
        with Keywatchd(divisor=20) as kw:
            self.assertTrue(wait_calls("poweroff"), kw.output())
            self.assertTrue(os.path.exists("/tmp/poweroff_flag"))

    def test_unreadable_capacity_never_powers_off(self):
        for content in (None, "", "garbage\n", "-5\n"):
            with self.subTest(content=content):
                reset_between_tests()
                if content is None:
                    os.unlink(BATTERY + "capacity")
                else:
                    write(BATTERY + "capacity", content)
                with Keywatchd(divisor=20) as kw:
                    self.assertTrue(kw.wait_logged("battery capacity unreadable", count=2), kw.output())
                    self.assertEqual(calls("poweroff"), [])
                    self.assertFalse(os.path.exists("/tmp/poweroff_flag"))


class BluetoothAudio(KeywatchdTest):
    def setUp(self):
        super().setUp()
        self.run_processes("bluetoothd")

    def test_service_started_beside_the_daemon(self):
        with Keywatchd(divisor=20) as kw:
            self.assertTrue(wait_for(lambda: os.path.exists("/tmp/bluetooth_ready"), 10), kw.output())
            self.assertEqual(calls("hciconfig")[0], ["hci0", "up"])
            # Started in the background: its stand-in may record after the flag.
            self.assertTrue(wait_calls("bluealsa"), kw.output())
            self.assertEqual(calls("bluealsa")[0], ["-p", "a2dp-source"])

    def test_ready_flag_when_both_run(self):
        self.run_processes("bluealsa")
        with Keywatchd(divisor=20) as kw:
            self.assertTrue(wait_for(lambda: os.path.exists("/tmp/bluetooth_ready"), 10), kw.output())
            self.assertEqual(calls("bluealsa"), [])


if __name__ == "__main__":
    unittest.main()
