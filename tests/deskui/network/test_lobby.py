"""The netplay lobby in the real menu, headless, with the sandbox's stand-in
hosts (tools/netplay-hosts: announcements on UDP 13588 of the sandbox's own
loopback, the hosts' files over the web there) and the real wget: a host's
game appears with its picture, two hosts of the same game are two rows, a
host that stops announcing is gone 3 s later, joining writes the client's
launch line, a host's picture outside Imgs/ is not fetched but its row
stays, a label in the legacy encoding is read as such, and hostile
datagrams and pictures come to nothing."""
import json
import os
import subprocess
import sys
import time
import unittest

from orvani_sandbox import (BUILD_DIR, SOURCE_DIR, clear_fake_calls, fake_calls, read, require_sandbox, set_fake_handler,
                            set_slot, wait_for, write)
import deskui_harness as harness

sys.path.insert(0, os.path.join(SOURCE_DIR, "tools/sandbox"))
import wifi_world  # noqa: E402

HOSTS_FILE = "/fakes/netplay/hosts.json"
HOSTS_CARD = "/fakes/netplay/card"
REQUESTS = "/fakes/netplay/requests.log"
HANDOFF = "/tmp/cmd_to_run.sh"
PICTURE = "Imgs/GBA/Lobby Star.png"
GBA_LAUNCH = "/mnt/SDCARD/Emus/GBA/launch.sh"
# Only the Netplay and Settings tabs: the lobby is the first.
TABS_OFF = {"favoritetab": 0, "recentplayedtab": 0, "beststab": 0, "retrogametab": 0, "portstab": 0, "appstab": 0,
            "netplaytab": 1}
LOBBY_TAB = [{"title": 214, "type": 48}, {"title": 214, "type": 0, "tabidx": 0, "tabstartidx": 0}]
LOBBY_WINDOW = LOBBY_TAB + [{"title": 118, "type": 28}]


def host(address, label="Lobby Star", icon=PICTURE, rom="Roms/GBA/Lobby Star.gba", kind=23, emu="GBA"):
    return {"label": label, "iconpath": icon, "rompath": rom, "hostip": address, "gametype": kind,
            "gamelabel": emu}


def set_hosts(*hosts):
    write(HOSTS_FILE + ".part", json.dumps({"files": HOSTS_CARD, "hosts": list(hosts)}))
    os.rename(HOSTS_FILE + ".part", HOSTS_FILE)


def wget_calls():
    return fake_calls("wget")


class Lobby(unittest.TestCase):
    def setUp(self):
        require_sandbox()
        subprocess.run([os.path.join(SOURCE_DIR, "tools/demo-card"), "/"], check=True, capture_output=True)
        harness.install()
        for path in (HANDOFF, "/tmp/state.json", "/mnt/SDCARD/" + PICTURE):
            if os.path.exists(path):
                os.unlink(path)
        # What a menu ended in the middle of a download left.
        for name in os.listdir("/mnt/SDCARD/Imgs/GBA") if os.path.isdir("/mnt/SDCARD/Imgs/GBA") else []:
            if name.startswith(".lobby-icon."):
                os.unlink("/mnt/SDCARD/Imgs/GBA/" + name)
        write("/mnt/UDISK/system.json", json.dumps(dict(TABS_OFF, wifi=1, hostap=0, enablehome=1)))
        set_slot(14, 1)
        set_slot(15, 0)
        world = wifi_world.World()
        world.add_network("Home", signal=-50, psk="secret123")
        world.save_network("Home", psk="secret123")
        world.connect_now("Home")
        # The hosts' card: the picture every host serves.
        os.makedirs(os.path.dirname(os.path.join(HOSTS_CARD, PICTURE)), exist_ok=True)
        with open(os.path.join(BUILD_DIR, "res/skin/ic-game.png"), "rb") as src:
            write(os.path.join(HOSTS_CARD, PICTURE), src.read(), "wb")
        set_hosts()
        clear_fake_calls()
        # The real download behind the recording stand-in.
        set_fake_handler("wget", 'exec /usr/.host-bin/wget "$@"\n')
        self.hosts = subprocess.Popen([os.path.join(SOURCE_DIR, "tools/netplay-hosts"), HOSTS_FILE],
                                      env=dict(os.environ, NETPLAY_HOSTS_INTERVAL="0.5"))
        self.menu = None

    def tearDown(self):
        if self.menu:
            self.menu.stop()
        self.hosts.terminate()
        self.hosts.wait()

    def start(self, stack):
        write("/tmp/state.json", json.dumps({"list": stack}))
        self.menu = harness.Deskui(env={"DESKUI_TEST_WIFI_TIME_DIVISOR": "10"})
        return self.menu

    def rows(self):
        return self.menu.dump().get("rows", [])

    def settle(self, condition, what, timeout=15.0):
        seen = []

        def check():
            seen[:] = [self.rows()]
            return condition(seen[0])
        if not wait_for(check, timeout=timeout, interval=0.1):
            raise AssertionError("%s never happened: %s\n%s" % (what, seen, self.menu.output()[-3000:]))
        return seen[0]

    def test_hosts_appear_with_their_picture_and_go_when_they_stop(self):
        # A download a killed menu left half-way: the next one into the
        # folder removes it.
        leftover = "/mnt/SDCARD/Imgs/GBA/.lobby-icon.Kil1ed"
        write(leftover, "half a picture")
        os.utime(leftover, (time.time() - 600, time.time() - 600))
        menu = self.start(LOBBY_TAB)
        set_hosts(host("127.0.0.2"), host("127.0.0.3"))
        # Two hosts of one game: a row each, told apart by the host.
        rows = self.settle(lambda r: len(r) == 2 and all(row["icon"] for row in r), "two rows with pictures")
        self.assertEqual(sorted(row["sublabel"] for row in rows), ["GBA 127.0.0.2", "GBA 127.0.0.3"])
        self.assertEqual({row["label"] for row in rows}, {"Lobby Star"})
        # The picture came once, from the first host, into a temporary file
        # that became the card's picture.
        calls = wget_calls()
        self.assertEqual(len(calls), 1, calls)
        self.assertEqual(calls[0][:3], ["-o", "/tmp/wget.logs", "-O"])
        self.assertTrue(calls[0][3].startswith("/mnt/SDCARD/Imgs/GBA/.lobby-icon."))
        self.assertIn(calls[0][4], ("http://127.0.0.2/Imgs/GBA/Lobby%20Star.png",
                                    "http://127.0.0.3/Imgs/GBA/Lobby%20Star.png"))
        self.assertEqual(read("/mnt/SDCARD/" + PICTURE, "rb"), read(os.path.join(HOSTS_CARD, PICTURE), "rb"))
        self.assertEqual([n for n in os.listdir("/mnt/SDCARD/Imgs/GBA") if n.startswith(".lobby-icon")], [])
        menu.shot("/tmp/lobby-two-hosts.png")

        # One host stops: its row goes about 3 s after its last word, the
        # other's stays while it keeps announcing.
        set_hosts(host("127.0.0.2"))
        stopped = time.monotonic()
        rows = self.settle(lambda r: len(r) == 1, "the silent host gone", timeout=8)
        self.assertGreater(time.monotonic() - stopped, 2.0)
        self.assertEqual(rows[0]["sublabel"], "GBA 127.0.0.2")
        self.assertIn("Lobby Star timeout", menu.output())
        time.sleep(1.5)
        self.assertEqual(len(self.rows()), 1)

    def test_joining_launches_the_game_as_a_client_of_its_host(self):
        set_hosts(host("127.0.0.2", label="Star Courier", rom="Roms/GBA/Star Courier.gba"))
        menu = self.start(LOBBY_WINDOW)
        self.settle(lambda r: [row["label"] for row in r] == ["Star Courier"], "the host's row")
        menu.send("key down Space", "key up Space")
        self.assertEqual(menu.wait(), 0, menu.output()[-3000:])
        self.assertEqual(read(HANDOFF, "rb"),
                         ('chmod a+x "%s"; NET_PARAM="-C 127.0.0.2" "%s" "/mnt/SDCARD/Roms/GBA/Star Courier.gba"'
                          % (GBA_LAUNCH, GBA_LAUNCH)).encode())

    def test_pictures_elsewhere_and_labels_in_the_legacy_encoding_keep_their_host(self):
        menu = self.start(LOBBY_WINDOW)
        set_hosts(
            # What a host announces for a game without a picture: its
            # theme's game picture.
            host("127.0.0.2", label="No Picture", icon="skin/ic-game-580.png"),
            host("127.0.0.3", label="Script", icon="Imgs/GBA/run.sh"),
            # "我爱" in GBK, as a card of an older system names the game.
            host("127.0.0.4", label="\udcce\udcd2\udcb0\udcae Kart"),
        )
        rows = self.settle(lambda r: len(r) == 3 and all(row["icon"] for row in r), "three rows with icons")
        self.assertEqual([(r["label"], r["sublabel"]) for r in rows],
                         [("No Picture", "GBA 127.0.0.2"), ("Script", "GBA 127.0.0.3"),
                          ("\u6211\u7231 Kart", "GBA 127.0.0.4")])
        # Only the picture under Imgs/ was asked for.
        self.assertEqual([c[4] for c in wget_calls()], ["http://127.0.0.4/Imgs/GBA/Lobby%20Star.png"])
        menu.shot("/tmp/lobby-built-in-icons.png")

    def test_hostile_datagrams_and_pictures_come_to_nothing(self):
        menu = self.start(LOBBY_WINDOW)
        # A host whose "picture" is a script: listed, its download not kept.
        write(os.path.join(HOSTS_CARD, "Imgs/GBA/Fake.png"), "#!/bin/sh\nreboot\n")
        fake = host("127.0.0.6", label="Fake", icon="Imgs/GBA/Fake.png")
        set_hosts(fake)
        self.settle(lambda r: [row["label"] for row in r] == ["Fake"], "the first host's row")
        self.assertTrue(wait_for(lambda: "is no picture, not kept" in menu.output(), timeout=10),
                        menu.output()[-3000:])

        hostile = [
            host("1.2.3.4; reboot"),
            host("$(reboot)"),
            host("127.0.0.5", icon="../../../../tmp/owned.png"),
            host("127.0.0.5", icon="/tmp/owned.png"),
            host("127.0.0.5", rom="../../../bin/sh"),
            host("127.0.0.5", emu=""),
            host("127.0.0.5", emu="No Such Emulator"),
            host("127.0.0.5", kind=99),
            host("127.0.0.5", label="two\nlines"),
        ]
        raw = [json.dumps(h).encode() for h in hostile]
        raw += [b"", b"\xff\xfe not json", b"{" * 5000, json.dumps(host("127.0.0.5")).encode() + b"x" * 2000]
        for i, payload in enumerate(raw):
            write("/fakes/netplay/raw-%d" % i, payload, "wb")
        subprocess.run([os.path.join(SOURCE_DIR, "tools/netplay-hosts"), "--raw"] +
                       ["/fakes/netplay/raw-%d" % i for i in range(len(raw))], check=True)
        # An honest host after them: once it is listed, they were all read.
        set_hosts(fake, host("127.0.0.7", label="Marker"))
        rows = self.settle(lambda r: len(r) >= 2 and r[-1]["icon"], "the honest host after the hostile datagrams")
        self.assertEqual([(r["label"], r["sublabel"]) for r in rows], [("Fake", "GBA 127.0.0.6"),
                                                                        ("Marker", "GBA 127.0.0.7")])
        self.assertFalse(rows[0]["icon"])
        self.assertFalse(os.path.exists("/mnt/SDCARD/Imgs/GBA/Fake.png"))
        self.assertFalse(os.path.exists("/tmp/owned.png"))
        self.assertEqual([n for n in os.listdir("/mnt/SDCARD/Imgs/GBA") if n.startswith(".lobby-icon")], [])
        # Only honest hosts were ever asked for a file.
        asked = {c[4].split("/")[2] for c in wget_calls()}
        self.assertLessEqual(asked, {"127.0.0.6", "127.0.0.7"})
        self.assertIn("127.0.0.6", asked)
        self.assertIn("dropped", menu.output())

if __name__ == "__main__":
    unittest.main()
