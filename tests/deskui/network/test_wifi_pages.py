"""The Wi-Fi and hotspot pages in the real menu, headless, against the
sandbox's stand-in Wi-Fi world: a scan, joining an open and a protected
network (the passphrase typed on the on-screen keyboard), a wrong
passphrase, forgetting a saved network, a network that leaves range while
Wi-Fi is switched off and on, and the hotspot switched on and off with its
name and passphrase edited in its file."""
import json
import os
import signal
import stat
import subprocess
import sys
import unittest

from orvani_sandbox import (SOURCE_DIR, clear_fake_calls, fake_calls, read, require_sandbox, set_slot, slots,
                            wait_for, write)
import deskui_harness as harness
from deskui_harness import press

sys.path.insert(0, os.path.join(SOURCE_DIR, "tools/sandbox"))
import wifi_world  # noqa: E402

WPA = ["-p", "/etc/wifi/sockets", "-i", "wlan0"]
HOTSPOT_CONF = "/etc/wifi/hostapd.conf"
SUPPLICANT = ["-B", "-D", "nl80211", "-iwlan0", "-c", "/etc/wifi/wpa_supplicant.conf", "-O", "/etc/wifi/sockets"]
# The stack a person has on the Wi-Fi page: navigation page, tabs, the page.
WIFI_PAGE = [{"title": 214, "type": 48}, {"title": 214, "type": 0}, {"title": 111, "type": 25}]
HOTSPOT_PAGE = [{"title": 214, "type": 48}, {"title": 214, "type": 0}, {"title": 114, "type": 38}]

# The on-screen keyboard's four rows of character keys (normal layer).
KEY_ROWS = ["1234567890", "qwertyuiop", "asdfghjkl-", "zxcvbnm()/"]


def type_on_keyboard(menu, text):
    """Walks the keyboard's cursor (from the first key) to each character,
    presses A on it, then START to hand the text over."""
    row, column = 0, 0
    for char in text:
        target = next((r, line.index(char)) for r, line in enumerate(KEY_ROWS) if char in line)
        press(menu, "Down" if target[0] > row else "Up", abs(target[0] - row))
        press(menu, "Right" if target[1] > column else "Left", abs(target[1] - column))
        press(menu, "Space")
        row, column = target
    press(menu, "Return")


def wpa_commands():
    calls = []
    for call in fake_calls("wpa_cli"):
        assert call[:4] == WPA, call
        calls.append(call[4:])
    return calls


def commands_from(name):
    """The wpa_cli commands from the first one of that name on, without the
    monitor's polls."""
    calls = [c for c in wpa_commands() if c[0] not in ("status", "signal_poll", "scan", "scan_result")]
    first = next(i for i, c in enumerate(calls) if c[0] == name)
    return calls[first:]


DAEMONS = (b"wpa_supplicant", b"udhcpc", b"hostapd", b"udhcpd")


def signal_daemons():
    """Kills the daemons a test left and the stand-ins still starting (the
    sandbox's own processes only); how many it found."""
    found = 0
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == os.getpid():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                words = f.read().split(b"\0")
        except OSError:
            continue
        starting = any(w.endswith(b"/fakebin/" + name) for w in words[1:2] for name in DAEMONS)
        if words[0] in DAEMONS or starting:
            try:
                os.kill(int(pid), signal.SIGKILL)
                found += 1
            except ProcessLookupError:
                pass
    return found


def end_daemons():
    wait_for(lambda: signal_daemons() == 0, timeout=20)


def top_type(menu):
    return menu.dump()["stack"][-1]["type"]


def settle(menu, condition, what, timeout=15.0):
    if not wait_for(condition, timeout=timeout, interval=0.1):
        raise AssertionError("%s never happened:\n%s" % (what, menu.output()[-4000:]))


# The full settings save ends with sync, which waits for every file system of
# the machine: beside two other test runs writing, a save came after 15 s.
SAVE_TIMEOUT = 90.0


class WifiPages(unittest.TestCase):
    def setUp(self):
        harness.install()
        end_daemons()
        for path in ("/tmp/state.json", "/mnt/UDISK/system.json", HOTSPOT_CONF, "/tmp/wifimac"):
            if os.path.exists(path):
                os.unlink(path)
        write("/mnt/UDISK/system.json", json.dumps({"wifi": 1, "hostap": 0}))
        set_slot(14, 1)
        set_slot(15, 0)
        self.world = wifi_world.World()
        clear_fake_calls()
        self.menu = None

    def tearDown(self):
        if self.menu:
            self.menu.stop()

    def start(self, stack):
        write("/tmp/state.json", json.dumps({"list": stack}))
        self.menu = harness.Deskui(env={"DESKUI_TEST_WIFI_TIME_DIVISOR": "10"})
        self.assertEqual(self.menu.dump()["stack"][-1]["type"], stack[-1]["type"])
        return self.menu

    def wait_log(self, text, count=1, timeout=15.0):
        settle(self.menu, lambda: self.menu.output().count(text) >= count, repr(text), timeout)

    def test_a_scan_then_joining_an_open_network(self):
        self.world.add_network("Cafe", signal=-50)
        self.world.add_network("Home", signal=-60, psk="secret123")
        self.world.add_network("Cafe", signal=-70, bssid="02:00:00:00:99:99")
        self.world.add_network(b"", signal=-40)
        menu = self.start(WIFI_PAGE)
        # The start-up brought the station up, and the page asked for a scan.
        self.assertIn(["wpa_supplicant"] + SUPPLICANT, fake_calls())
        self.wait_log("get_wifi_scan_result return 2")
        menu.shot("/tmp/wifi-scan.png")

        clear_fake_calls()
        press(menu, "Down")  # row 1: Cafe, the first in the scan
        press(menu, "Space")
        self.wait_log("event wifi connected")
        # (The page's own thread may read the saved list at any moment.)
        sequence = commands_from("add_network")
        self.assertEqual([c for c in sequence if c != ["list_network"]][:7], [
            ["add_network"], ["set_network", "0", "ssid", "43616665"], ["set_network", "0", "key_mgmt", "NONE"],
            ["select_network", "0"], ["enable_network", "0"], ["save_config"], ["save_config"]])
        last_save = len(sequence) - 1 - sequence[::-1].index(["save_config"])
        self.assertIn(["list_network"], sequence[last_save:])
        self.assertEqual(self.world.connection(), ("COMPLETED", b"Cafe"))
        # The DHCP client starts again once connected, and the address follows.
        settle(menu, lambda: ["udhcpc", "-i", "wlan0"] in fake_calls(), "the DHCP restart")

    def test_joining_a_protected_network_with_a_typed_passphrase(self):
        self.world.add_network("Home", signal=-60, psk="secret123")
        menu = self.start(WIFI_PAGE)
        self.wait_log("get_wifi_scan_result return 1")
        press(menu, "Down")
        press(menu, "Space")
        settle(menu, lambda: top_type(menu) == 26, "the keyboard")
        menu.shot("/tmp/wifi-keyboard.png")
        type_on_keyboard(menu, "secret123")
        self.wait_log("event wifi connected")
        self.assertIn(["set_network", "0", "psk", '"secret123"'], wpa_commands())
        self.assertIn(["set_network", "0", "ssid", "486f6d65"], wpa_commands())
        self.assertEqual(self.world.connection(), ("COMPLETED", b"Home"))
        # The passphrase is never in the menu's log.
        self.assertNotIn("secret123", menu.output())
        # Once connected the status bar shows the signal (the station's
        # status reaches the bar through the monitor).
        self.wait_log("wifi refresh event", count=2)
        menu.shot("/tmp/wifi-connected.png")

    def test_a_wrong_passphrase_says_so_and_connects_nothing(self):
        self.world.add_network("Home", signal=-60, psk="secret123")
        menu = self.start(WIFI_PAGE)
        self.wait_log("get_wifi_scan_result return 1")
        press(menu, "Down")
        press(menu, "Space")
        settle(menu, lambda: top_type(menu) == 26, "the keyboard")
        type_on_keyboard(menu, "wrongpass9")
        self.wait_log("wifi connect: not connected")
        settle(menu, lambda: top_type(menu) == -1, "the failure notice")
        self.assertNotIn("event wifi connected", menu.output())
        self.assertNotEqual(self.world.connection()[0], "COMPLETED")
        menu.shot("/tmp/wifi-failed.png")
        # The network is saved now: its popup's "Change Password", and a
        # passphrase the supplicant cannot take is not even tried.
        press(menu, "Space")
        settle(menu, lambda: top_type(menu) == 25, "the notice closed")
        clear_fake_calls()
        press(menu, "Space")
        settle(menu, lambda: top_type(menu) == -1, "the saved network's popup")
        press(menu, "Down")
        press(menu, "Space")
        settle(menu, lambda: top_type(menu) == 26, "the keyboard again")
        type_on_keyboard(menu, "short")
        self.wait_log("the passphrase is not 8 to 63")
        self.assertFalse([c for c in wpa_commands() if c[0] in ("add_network", "set_network", "select_network")])

    def test_a_saved_network_offers_its_popup_and_is_forgotten(self):
        self.world.add_network("Home", signal=-60, psk="secret123")
        self.world.add_network("Office", signal=-70, psk="officepass")
        self.world.save_network("Attic", number=0)
        self.world.save_network("Office", psk="officepass", number=3)
        menu = self.start(WIFI_PAGE)
        self.wait_log("get_wifi_scan_result return 2")
        press(menu, "Down", 2)  # Office
        press(menu, "Space")
        # Saved: the popup, never the passphrase first.
        settle(menu, lambda: top_type(menu) == -1, "the saved network's popup")
        menu.shot("/tmp/wifi-saved-popup.png")
        press(menu, "Down", 2)  # Forget
        press(menu, "Space")
        self.wait_log("event wifi disconnected")
        self.assertEqual(commands_from("remove_network")[:3],
                         [["remove_network", "3"], ["save_config"], ["list_network"]])
        self.assertEqual([s[1] for s in self.world.saved()], [b"Attic"])

    def test_a_network_gone_while_wifi_is_switched_off_and_on(self):
        self.world.set(connect_delay=0)
        self.world.add_network("Home", signal=-60, psk="secret123")
        self.world.add_network("Cafe", signal=-75)
        self.world.save_network("Home", psk="secret123")
        self.world.connect_now("Home")
        menu = self.start(WIFI_PAGE)
        self.wait_log("get_wifi_scan_result return 2")
        self.world.remove_network("Home")

        press(menu, "Space")  # the switch row: off
        settle(menu, lambda: os.path.exists("/tmp/system/wifi_turn_off"), "the switch-off request")
        # The saved setting follows only once the service has acted.
        self.assertEqual(json.loads(read("/mnt/UDISK/system.json"))["wifi"], 1)
        set_slot(14, 0)
        os.unlink("/tmp/system/wifi_turn_off")
        settle(menu, lambda: json.loads(read("/mnt/UDISK/system.json")).get("wifi") == 0, "the saved switch",
               timeout=SAVE_TIMEOUT)
        # With Wi-Fi off the status callback ends the supplicant.
        settle(menu, lambda: not wifi_world.process_runs("wpa_supplicant"), "the supplicant's end")

        press(menu, "Space")  # on again
        settle(menu, lambda: os.path.exists("/tmp/system/wifi_turn_on"), "the switch-on request")
        set_slot(14, 1)
        subprocess.run(["wpa_supplicant"] + SUPPLICANT, check=True)
        os.unlink("/tmp/system/wifi_turn_on")
        self.wait_log("get_wifi_scan_result return 1")
        # Saved by the switch's worker once it sees the request gone, which
        # on a busy machine may come after the scan.
        settle(menu, lambda: json.loads(read("/mnt/UDISK/system.json")).get("wifi") == 1, "the saved switch on",
               timeout=SAVE_TIMEOUT)

    def test_switched_on_while_the_new_supplicant_does_not_answer_yet(self):
        """The supplicant the service starts takes a while to answer; the
        page scans until it does instead of taking the failed scan as no
        networks."""
        write("/mnt/UDISK/system.json", json.dumps({"wifi": 0, "hostap": 0}))
        self.world.add_network("Cafe", signal=-50)
        self.world.set(answer_delay=3)
        menu = self.start(WIFI_PAGE)
        press(menu, "Space")  # the switch row: on
        settle(menu, lambda: os.path.exists("/tmp/system/wifi_turn_on"), "the switch-on request")
        subprocess.run(["wpa_supplicant"] + SUPPLICANT, check=True)
        set_slot(14, 1)
        os.unlink("/tmp/system/wifi_turn_on")
        self.wait_log("get_wifi_scan_result return 1")
        self.assertNotIn("get_wifi_scan_result return 0", menu.output())
        # The first scan did come while the supplicant was not answering.
        self.assertIn("rx_wifi_do_scan: scan failed", menu.output())

    def test_the_wifi_page_while_the_hotspot_is_on(self):
        # The start-up loads the slots from the settings file.
        write("/mnt/UDISK/system.json", json.dumps({"wifi": 1, "hostap": 1}))
        write(HOTSPOT_CONF, "ssid=ORVANI-AP\n")
        self.world.add_network("Home", signal=-60)
        menu = self.start(WIFI_PAGE)
        # Wi-Fi comes first at start-up; the monitor then follows the
        # hotspot's slot into access-point mode.
        settle(menu, lambda: wifi_world.process_runs("hostapd"), "the access point")
        menu.shot("/tmp/wifi-hotspot-on.png")
        clear_fake_calls()
        press(menu, "Down")
        press(menu, "Space")
        press(menu, "Up")
        press(menu, "Space")
        self.assertEqual(top_type(menu), 25)
        self.assertFalse(os.path.exists("/tmp/system/wifi_turn_off"))
        self.assertEqual([c for c in wpa_commands() if c[0] not in ("status", "signal_poll")], [])

    def test_the_hotspot_on_and_off_with_its_name_and_passphrase(self):
        write(HOTSPOT_CONF, "interface=wlan0\nssid=\nchannel=6\nwpa_passphrase=12345678\nwpa=3\n"
                            "wpa_key_mgmt=WPA-PSK\nwpa_pairwise=TKIP\nrsn_pairwise=CCMP\n")
        os.chmod(HOTSPOT_CONF, 0o644)
        menu = self.start(HOTSPOT_PAGE)
        press(menu, "Down")  # the name row
        press(menu, "Space")
        settle(menu, lambda: top_type(menu) == 26, "the name keyboard")
        type_on_keyboard(menu, "orvani")
        settle(menu, lambda: "ssid=orvani\n" in read(HOTSPOT_CONF), "the new name")
        self.assertEqual(stat.S_IMODE(os.stat(HOTSPOT_CONF).st_mode), 0o600)

        press(menu, "Down")  # the passphrase row: too short, then a good one
        press(menu, "Space")
        settle(menu, lambda: top_type(menu) == 26, "the passphrase keyboard")
        type_on_keyboard(menu, "short")
        settle(menu, lambda: top_type(menu) == 38, "back on the page")
        self.assertIn("wpa_passphrase=12345678\n", read(HOTSPOT_CONF))
        press(menu, "Space")
        settle(menu, lambda: top_type(menu) == 26, "the passphrase keyboard")
        type_on_keyboard(menu, "letmein42")
        settle(menu, lambda: "wpa_passphrase=letmein42\n" in read(HOTSPOT_CONF), "the new passphrase")
        self.assertNotIn("letmein42", menu.output())
        menu.shot("/tmp/hotspot-page.png")

        clear_fake_calls()
        press(menu, "Up", 2)  # the switch: on
        press(menu, "Space")
        settle(menu, lambda: wifi_world.process_runs("hostapd") and wifi_world.process_runs("udhcpd"),
               "the access point")
        self.assertEqual(slots()[15], 1)
        self.assertIn(["hostapd", HOTSPOT_CONF, "-B"], fake_calls())
        self.assertIn(["ifconfig", "wlan0", "192.168.0.18", "up"], fake_calls())
        seen = wifi_world.recorded_configs("hostapd")[-1]
        self.assertIn("ssid=orvani\n", seen["content"])
        self.assertEqual(seen["mode"], "0600")
        settle(menu, lambda: not wifi_world.process_runs("wpa_supplicant"), "the station's end")

        clear_fake_calls()
        press(menu, "Space")  # off, with Wi-Fi on: back to the station
        settle(menu, lambda: wifi_world.process_runs("wpa_supplicant"), "the station")
        settle(menu, lambda: not wifi_world.process_runs("hostapd"), "the access point's end")
        self.assertEqual(slots()[15], 0)
        self.assertIn(["wpa_supplicant"] + SUPPLICANT, fake_calls())
        # Leaving the page saves the settings.
        menu.send("joy down 0", "joy up 0")
        settle(menu, lambda: top_type(menu) == 0, "back on the tabs")
        self.assertEqual(json.loads(read("/mnt/UDISK/system.json"))["hostap"], 0)


if __name__ == "__main__":
    require_sandbox()
    unittest.main(verbosity=2)
