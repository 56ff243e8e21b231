"""keywatchd under load, in the sandbox: a burst of 10,000 input events with
lost events (SYN_DROPPED) in it, then a device removed while keys are held.
Afterwards no key may still be held, and the figures are printed."""
import os
import random
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kw_support import (EV_ABS, EV_KEY, EV_SYN, KEY, SYN_DROPPED, SYN_REPORT, InputDevice, Keywatchd, calls,
                        read, reset_between_tests, slots, wait_for)

COUNT = "/tmp/orvani_osd/keypressedcount"
PAD_KEYS = ["A", "B", "X", "Y", "L", "R", "L2", "R2", "SELECT", "START", "MENU"]
BURST = 10000


def burst(rng):
    """About BURST events: gamepad keys pressed and released in any order with
    stick moves between them, a SYN_DROPPED in the middle, and volume taps
    kept away from it (a tap next to lost events may itself be lost) and
    within the volume's range. The events and the volume change they make."""
    events, held, volume = [], set(), 0
    drop_at, dropped = BURST // 2, False
    while len(events) < BURST:
        if not dropped and len(events) >= drop_at:
            events.append((EV_SYN, SYN_DROPPED, 0))
            held.clear()
            dropped = True
            continue
        choice = rng.random()
        if choice < 0.01 and abs(len(events) - drop_at) > 400:
            step = rng.choice([1, -1])
            if not -9 <= volume + step <= 9:
                step = -step
            code = KEY["VOLUP"] if step > 0 else KEY["VOLDOWN"]
            events += [(EV_KEY, code, 1), (EV_SYN, SYN_REPORT, 0), (EV_KEY, code, 0), (EV_SYN, SYN_REPORT, 0)]
            volume += step
        elif choice < 0.6:
            name = rng.choice(PAD_KEYS)
            pressed = name not in held
            (held.add if pressed else held.discard)(name)
            events += [(EV_KEY, KEY[name], 1 if pressed else 0), (EV_SYN, SYN_REPORT, 0)]
        else:
            events += [(EV_ABS, rng.choice([0, 1, 3, 4]), rng.randint(-32768, 32767)), (EV_SYN, SYN_REPORT, 0)]
    # Let go of what the burst still holds.
    for name in sorted(held):
        events += [(EV_KEY, KEY[name], 0), (EV_SYN, SYN_REPORT, 0)]
    return events, volume


class Load(unittest.TestCase):
    def setUp(self):
        reset_between_tests()

    def test_a_burst_with_lost_events_then_a_device_removed_while_keys_are_held(self):
        seed = int(time.time())
        rng = random.Random(seed)
        events, volume_change = burst(rng)
        with Keywatchd(settings={"vol": 10}) as kw:
            second = InputDevice("event1")
            self.assertTrue(kw.wait_logged("add device 2: /dev/input/event1"), kw.output())
            started = time.monotonic()
            # The FIFO holds a fraction of the burst: the write returns once
            # the daemon has read most of it.
            second.send(*events)
            written = time.monotonic() - started
            # Every tap counts: none is lost, none taken twice.
            expected = 10 + volume_change
            self.assertTrue(wait_for(lambda: slots()[0] == expected, 20), "seed %d: volume %d, expected %d\n%s"
                            % (seed, slots()[0], expected, kw.output()[-3000:]))
            self.assertTrue(wait_for(lambda: not os.path.exists(COUNT), 10), "seed %d\n%s" % (seed, kw.output()))
            caught_up = time.monotonic() - started

            # Keys held on a device that goes: three of the combination's
            # table and a volume key.
            for name in ("START", "A", "MENU", "VOLUP"):
                second.key(name, 1)
            self.assertTrue(wait_for(lambda: os.path.exists(COUNT) and read(COUNT) == "3\n"), kw.output())
            self.assertTrue(wait_for(lambda: slots()[0] == expected + 1), kw.output())
            second.close()
            os.unlink(second.path)
            self.assertTrue(kw.wait_logged("remove device 2: /dev/input/event1"), kw.output())
            self.assertTrue(wait_for(lambda: not os.path.exists(COUNT)), kw.output())
            # Past the repeat delay: nothing repeats, nothing is pressed long.
            time.sleep(1.7)
            self.assertEqual(slots()[0], expected + 1, kw.output())
            self.assertEqual(kw.logged("killapp"), [])
            self.assertEqual(calls("poweroff"), [])
            self.assertFalse(os.path.exists("/tmp/show_osdd"))
            # The remaining device, and the daemon, carry on.
            kw.dev.tap("VOLDOWN")
            self.assertTrue(wait_for(lambda: slots()[0] == expected), kw.output())
            self.assertTrue(kw.alive())
            print("keywatchd load: %d events (seed %d, volume %+d) written in %.2f s, taken in %.2f s (%.0f events/s); "
                  "keys held on the removed device all released" % (len(events), seed, volume_change, written,
                                                                    caught_up, len(events) / caught_up), flush=True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
