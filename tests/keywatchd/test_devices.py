"""keywatchd: input devices coming and going, fast event streams, lost
events, the one-device command line, and what its children inherit."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kw_support import (EV_ABS, EV_KEY, EV_SYN, KEY, SYN_DROPPED, SYN_REPORT, InputDevice, Keywatchd, calls,
                        most_repeats, program, read, reset_between_tests, set_fake_handler, slots, wait_calls, wait_for, write)

COUNT = "/tmp/orvani_osd/keypressedcount"


class HotPlug(unittest.TestCase):
    def setUp(self):
        reset_between_tests()

    def test_new_device_is_added_and_a_removed_one_dropped(self):
        write("/var/lib/orvani-host/evdev/event1.name", "orvani gamepad")
        with Keywatchd(settings={"vol": 10}) as kw:
            second = InputDevice("event1")
            self.assertTrue(kw.wait_logged("add device 2: /dev/input/event1"), kw.output())
            self.assertTrue(kw.wait_logged('  name:     "orvani gamepad"'), kw.output())
            second.tap("VOLUP")
            self.assertTrue(wait_for(lambda: slots()[0] == 11), kw.output())
            second.close()
            os.unlink(second.path)
            self.assertTrue(kw.wait_logged("remove device 2: /dev/input/event1"), kw.output())
            # The first device, and the daemon, carry on.
            kw.dev.tap("VOLUP")
            self.assertTrue(wait_for(lambda: slots()[0] == 12), kw.output())
            self.assertTrue(kw.alive())

    def test_files_that_are_no_input_devices_are_left_out(self):
        write("/dev/input/notes", "text")
        os.mkdir("/dev/input/by-id")
        with Keywatchd(settings={"vol": 10}) as kw:
            self.assertTrue(wait_for(lambda: "could not get driver version for /dev/input/notes" in kw.daemon.output()),
                            kw.output())
            write("/dev/input/later", "text")
            os.mkdir("/dev/input/by-path")
            time.sleep(0.2)
            kw.dev.tap("VOLUP")
            self.assertTrue(wait_for(lambda: slots()[0] == 11), kw.output())
            self.assertEqual(kw.logged("add device 2"), [])


class OneDevice(unittest.TestCase):
    def setUp(self):
        reset_between_tests()

    def test_named_device_only(self):
        device = InputDevice("event4")
        with Keywatchd(devices=(), settings={"vol": 10}, args=[device.path]) as kw:
            self.assertTrue(wait_for(lambda: slots()[13] == 300), kw.output())
            time.sleep(0.1)
            other = InputDevice("event5")
            time.sleep(0.2)
            other.tap("VOLUP")
            time.sleep(0.3)
            self.assertEqual(slots()[0], 10)
            device.tap("VOLUP")
            self.assertTrue(wait_for(lambda: slots()[0] == 11), kw.output())
            other.close()
        device.close()

    def test_named_device_missing(self):
        result = subprocess.run([program("keywatchd"), "/dev/input/event9"], capture_output=True, text=True,
                                timeout=10)
        self.assertEqual(result.returncode, 1)
        self.assertIn("opendevice /dev/input/event9 fail", result.stderr)


class EventStreams(unittest.TestCase):
    def setUp(self):
        reset_between_tests()

    def test_a_fast_stream_is_read_whole(self):
        with Keywatchd(settings={"vol": 10}) as kw:
            # A stick that keeps moving, as the virtual gamepad sends it, then a key.
            stream = []
            for i in range(1500):
                stream += [(EV_ABS, 0, 20000 + (i % 2) * 5000), (EV_SYN, SYN_REPORT, 0)]
            started = time.monotonic()
            kw.dev.send(*stream)
            kw.dev.tap("VOLUP", 0)
            self.assertTrue(wait_for(lambda: slots()[0] == 11, 10), kw.output())
            # One event per 4 ms pass would take 12 s; a loaded machine needs a few.
            self.assertLess(time.monotonic() - started, 6)

    def test_dropped_events_release_every_key(self):
        with Keywatchd(settings={"vol": 10}) as kw:
            kw.dev.key("A", 1)
            pressed = time.monotonic()
            kw.dev.key("VOLUP", 1)
            self.assertTrue(wait_for(lambda: os.path.exists(COUNT)), kw.output())
            kw.dev.send((EV_SYN, SYN_DROPPED, 0))
            self.assertTrue(kw.wait_logged("events dropped, release every key"), kw.output())
            dropped = time.monotonic()
            self.assertTrue(wait_for(lambda: not os.path.exists(COUNT)), kw.output())
            self.assertTrue(wait_for(lambda: slots()[0] >= 11), kw.output())
            # A repeat step already under way may still land.
            time.sleep(0.2)
            level = slots()[0]
            self.assertLessEqual(level - 11, most_repeats(dropped - pressed))
            # The volume key's release may have been among the dropped: no repeat.
            time.sleep(0.8)
            self.assertEqual(slots()[0], level)


class LostReleases(unittest.TestCase):
    """Keys whose release keywatchd can no longer see are let go."""

    def setUp(self):
        reset_between_tests()

    def test_keys_held_on_a_removed_device_are_released(self):
        with Keywatchd(settings={"vol": 10}) as kw:
            second = InputDevice("event1")
            self.assertTrue(kw.wait_logged("add device 2: /dev/input/event1"), kw.output())
            pressed = time.monotonic()
            for name in ("START", "A", "VOLUP", "POWER"):
                second.key(name, 1)
            self.assertTrue(wait_for(lambda: os.path.exists(COUNT) and read(COUNT) == "2\n"), kw.output())
            self.assertTrue(wait_for(lambda: slots()[0] == 11), kw.output())
            second.close()
            os.unlink(second.path)
            self.assertTrue(kw.wait_logged("remove device 2: /dev/input/event1"), kw.output())
            removed = time.monotonic()
            self.assertTrue(wait_for(lambda: not os.path.exists(COUNT)), kw.output())
            # A repeat step already under way may still land.
            time.sleep(0.2)
            level = slots()[0]
            # Past the repeat delay and the power key's long press.
            time.sleep(1.5)
            self.assertEqual(slots()[0], level, kw.output())
            self.assertLessEqual(level - 11, most_repeats(removed - pressed))
            self.assertEqual(kw.logged("killapp"), [])
            self.assertEqual(calls("poweroff"), [])
            # Going away is no power press: the panel stays on.
            self.assertFalse(os.path.exists("/tmp/system_suspend"))

    def test_keys_held_across_an_input_grab_are_forgotten(self):
        for key in ("VOLUP", "POWER"):
            with self.subTest(key=key):
                reset_between_tests()
                # A short sleep-thread period, so the grab is seen well within the long press.
                with Keywatchd(settings={"vol": 10}, divisor=10) as kw:
                    kw.key("START", 1)
                    kw.key("A", 1)
                    kw.dev.key(key, 1)
                    pressed = time.monotonic()
                    # Held before the grab: a press the daemon reads only after
                    # it saw the grab may come from a device nobody grabbed.
                    taken = "save volume 11" if key == "VOLUP" else "keywatchd power value 1"
                    self.assertTrue(kw.wait_logged(taken), kw.output())
                    os.makedirs("/tmp/orvani_inputd", exist_ok=True)
                    write("/tmp/orvani_inputd/grab", "1\n")
                    self.assertTrue(kw.wait_logged("input grab taken"), kw.output())
                    # A repeat step already under way may still land.
                    time.sleep(0.2)
                    level = slots()[0]
                    time.sleep(max(0.0, pressed + 1.8 - time.monotonic()))
                    self.assertEqual(slots()[0], level, kw.output())
                    self.assertEqual(kw.logged("killapp"), [])
                    os.unlink("/tmp/orvani_inputd/grab")
                    self.assertTrue(kw.wait_logged("input grab released"), kw.output())
                    # The first key after the grab finds nothing held from before it.
                    kw.dev.tap("B")
                    self.assertTrue(kw.wait_logged("key 1 304 0 , postpone"), kw.output())
                    self.assertTrue(wait_for(lambda: not os.path.exists(COUNT)), kw.output())


class Children(unittest.TestCase):
    def setUp(self):
        reset_between_tests()

    def test_children_inherit_no_descriptors(self):
        set_fake_handler("show_volume_msg.sh",
                         'for fd in /proc/$$/fd/*; do readlink "$fd"; done > /tmp/child_fds\n')
        with Keywatchd(devices=("event0", "event1")) as kw:
            kw.dev.tap("VOLUP")
            self.assertTrue(wait_for(lambda: os.path.exists("/tmp/child_fds") and read("/tmp/child_fds")),
                            kw.output())
            time.sleep(0.1)
            targets = read("/tmp/child_fds").split()
            leaked = [t for t in targets if t.startswith(("/dev/input", "anon_inode", "/dev/shm", "socket:",
                                                            "/mnt", "pipe:"))]
            self.assertEqual(leaked, [], targets)


if __name__ == "__main__":
    unittest.main()
