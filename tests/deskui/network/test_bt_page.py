"""The Bluetooth page in the real menu, headless, against the sandbox's
stand-in Bluetooth manager daemon: the known and found devices, pairing
that succeeds and fails, removal from the known devices, the status bar's
device icon, and the switch off through the stand-in radio service."""
import json
import os
import signal
import subprocess
import sys
import unittest

from orvani_sandbox import SOURCE_DIR, clear_fake_calls, fake_calls, read, require_sandbox, set_slot, slots, \
    wait_for, write
import deskui_harness as harness
from deskui_harness import press

sys.path.insert(0, os.path.join(SOURCE_DIR, "tools/sandbox"))
import bt_world  # noqa: E402

BT_PAGE = [{"title": 214, "type": 48}, {"title": 214, "type": 0}, {"title": 117, "type": 29}]
BUDS, PAD, SPEAKER = "AA:00:00:00:00:01", "AA:00:00:00:00:02", "AA:00:00:00:00:03"


def bt_world_runs():
    for pid in os.listdir("/proc"):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if f.read().split(b"\0")[0] == b"orvani_btmanager":
                    return True
        except OSError:
            pass
    return False


def after(requests, request):
    """The requests sent after the first one equal to request."""
    return requests[requests.index(request) + 1:] if request in requests else []


def top_type(menu):
    return menu.dump()["stack"][-1]["type"]


class BluetoothPage(unittest.TestCase):
    def setUp(self):
        harness.install()
        for path in ("/tmp/state.json", "/tmp/btdev_addr", "/fakes/bt/requests.jsonl", "/tmp/bluetooth_request",
                     "/tmp/bluetooth_result", "/tmp/system_suspend"):
            if os.path.exists(path):
                os.unlink(path)
        write("/mnt/SDCARD/features.json", json.dumps({"bluetooth": 1}))
        write("/mnt/UDISK/system.json", json.dumps({"bluetooth": 1, "wifi": 0}))
        world = bt_world.World(delivery="split")
        world.add_device(BUDS, "Buds", icon="audio-headphones", paired=True, connected=True)
        world.add_device(PAD, "Pad", icon="input-gaming", rssi="-70")
        world.add_device(SPEAKER, "", icon="audio-speaker", pair="fail")
        clear_fake_calls()
        self.daemons = [subprocess.Popen([os.path.join(SOURCE_DIR, "tools/sandbox/bt-manager"), "--ready"]),
                        subprocess.Popen([os.path.join(SOURCE_DIR, "tools/sandbox/radio-service"), "--delay", "0.1"])]
        # The daemon makes its FIFOs once it runs under its name.
        wait_for(lambda: os.path.exists("/tmp/bluetooth_result") and bt_world_runs())
        self.menu = None

    def tearDown(self):
        if self.menu:
            self.menu.stop()
        for daemon in self.daemons:
            daemon.send_signal(signal.SIGKILL)
            daemon.wait()

    def settle(self, condition, what, timeout=15.0):
        if not wait_for(condition, timeout=timeout, interval=0.1):
            raise AssertionError("%s never happened:\n%s" % (what, self.menu.output()[-4000:]))

    def wait_log(self, text, count=1):
        self.settle(lambda: self.menu.output().count(text) >= count, repr(text))

    def confirm_and_wait(self, log_text, count=1):
        """A on the dialog's OK, then the result's notice, closed again."""
        menu = self.menu
        self.settle(lambda: top_type(menu) == -1, "the confirmation")
        press(menu, "Space")
        self.wait_log(log_text, count)

    def test_pair_fail_remove_and_switch_off(self):
        write("/tmp/state.json", json.dumps({"list": BT_PAGE}))
        menu = self.menu = harness.Deskui(env={"DESKUI_TEST_WIFI_TIME_DIVISOR": "10"})
        self.assertEqual(top_type(menu), 29)
        # The found devices arrive in pieces; the known one only refreshes.
        self.wait_log("btmenu list size 6")
        self.assertIn("readed 1 bluetooth devices", menu.output())
        menu.shot("/tmp/bt-page.png")
        # The connected headphones are the menu's audio output from the start,
        # and the music server learns their address.
        self.assertIn("use bluetooth : bluealsa", menu.output())
        self.assertEqual(read("/tmp/btdev_addr"), BUDS)
        self.assertIn("power on", bt_world.requests())
        self.assertIn("scan on", bt_world.requests())

        # Down past the header: Buds (connected: choosing it does nothing),
        # Down past "Other Devices" to Pad, then pair it.
        press(menu, "Down")
        self.settle(lambda: self.cursor() == 2, "the cursor on Buds")
        press(menu, "Space")
        press(menu, "Down")
        self.settle(lambda: self.cursor() == 4, "the cursor on Pad")
        self.assertEqual(top_type(menu), 29)
        press(menu, "Space")
        self.confirm_and_wait("connect ok, add new device (Pad")
        self.settle(lambda: top_type(menu) == -1, "the connected notice")
        menu.shot("/tmp/bt-connected.png")
        self.assertEqual([r for r in bt_world.requests() if r.startswith("connect")], ["connect " + PAD])
        self.assertIn(["amixer", "-D", "bluealsa"], fake_calls())
        press(menu, "Space")  # the notice
        self.settle(lambda: top_type(menu) == 29, "the page again")

        # Pad is known now (row 3) and still found (row 5); the nameless
        # speaker, listed by its address, fails to pair.
        press(menu, "Down", 2)
        self.settle(lambda: self.cursor() == 6, "the cursor on the speaker")
        press(menu, "Space")
        self.confirm_and_wait("connect failed (" + SPEAKER)
        self.assertEqual([r for r in bt_world.requests() if r.startswith("connect")],
                         ["connect " + PAD, "connect " + SPEAKER])
        self.settle(lambda: top_type(menu) == -1, "the failure notice")
        press(menu, "Space")
        self.settle(lambda: top_type(menu) == 29, "the page again")

        # MENU on the known Pad: remove it.
        press(menu, "Up", 2)
        self.settle(lambda: self.cursor() == 3, "the cursor on the known Pad")
        press(menu, "Escape")
        self.settle(lambda: top_type(menu) == -1, "the remove popup")
        press(menu, "Space")
        self.confirm_and_wait("notify remove")
        self.assertEqual([r for r in bt_world.requests() if r.startswith("remove")], ["remove " + PAD])
        self.settle(lambda: top_type(menu) == -1, "the removed notice")
        press(menu, "Space")
        self.settle(lambda: top_type(menu) == 29, "the page again")

        # The switch: off through the service; the file follows.
        press(menu, "Up", 2)
        self.settle(lambda: self.cursor() == 0, "the cursor on the switch")
        press(menu, "Space")
        self.settle(lambda: slots()[16] == 0, "Bluetooth off")
        self.settle(lambda: json.loads(read("/mnt/UDISK/system.json")).get("bluetooth") == 0, "the saved switch",
                    timeout=90.0)  # the full save ends with sync of every file system
        self.assertIn("switchoff", bt_world.requests())
        self.assertFalse(os.path.exists("/tmp/btdev_addr"))

    def test_a_pair_without_answer_and_a_suspend(self):
        bt_world.World(fresh=False).add_device("AA:00:00:00:00:04", "Mute", icon="phone", pair="silent")
        write("/tmp/state.json", json.dumps({"list": BT_PAGE}))
        menu = self.menu = harness.Deskui(env={"DESKUI_TEST_WIFI_TIME_DIVISOR": "10"})
        self.wait_log("btmenu list size 7")
        self.settle(lambda: os.path.exists("/tmp/btdev_addr"), "the audio device's address")
        press(menu, "Down", 4)  # Buds, Pad, the speaker, Mute
        self.settle(lambda: self.cursor() == 6, "the cursor on Mute")
        press(menu, "Space")
        # The daemon never answers: the pair gives up (20 s, shortened) with "stop".
        self.confirm_and_wait("connect bluetooth device timeout")
        # "stop" abandons that request; the idle polling may send more after it.
        self.settle(lambda: "stop" in after(bt_world.requests(), "connect AA:00:00:00:00:04"), "the stop request")
        self.settle(lambda: top_type(menu) == 29, "the page again")

        # Suspended: the known devices are disconnected and the audio
        # device's address goes; after the resume the daemon is asked about
        # each known device, then the scan goes on.
        write("/tmp/system_suspend", "")
        self.settle(lambda: not os.path.exists("/tmp/btdev_addr"), "the address gone while suspended")
        os.unlink("/fakes/bt/requests.jsonl")
        os.unlink("/tmp/system_suspend")
        self.settle(lambda: "scan on" in bt_world.requests(), "the scan after the resume")
        sent = bt_world.requests()
        self.assertIn("info " + BUDS, sent[:sent.index("scan on")])
        self.settle(lambda: os.path.exists("/tmp/btdev_addr"), "the address back once Buds answered")

    def cursor(self):
        return self.menu.dump()["stack"][-1].get("currpos")


if __name__ == "__main__":
    require_sandbox()
    unittest.main(verbosity=2)
