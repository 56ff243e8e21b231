"""The app store in the real menu, headless, against our local store server
on the sandbox's loopback (HTTPS with a test authority the sandbox trusts):
browsing, installing with the real wget-ssl and unzip, the app in the
catalogue and the Apps tab, opening it through the launcher, uninstalling,
a server that is down, a slow download cancelled, and archives that are
damaged, do not match their digest or try to leave their folder."""
import glob
import json
import os
import subprocess
import sys
import unittest

from orvani_sandbox import SOURCE_DIR, clear_fake_calls, fake_calls, read, wait_for, write
import deskui_harness as harness
from deskui_harness import press

sys.path.insert(0, os.path.join(SOURCE_DIR, "tools/sandbox"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests/osdd"))
import png_io  # noqa: E402
import store_world  # noqa: E402

APPS = "/mnt/UDISK/Apps"
CACHE = "/mnt/UDISK/Store/.cache"
DOWNLOADS = "/mnt/UDISK/Downloads"
HOME_AND_TABS = [{"title": 214, "type": 48}, {"title": 214, "type": 0}]
FRONT = HOME_AND_TABS + [{"title": 136, "type": 30}]


def back(menu, times=1):
    """The B button (its key name has a blank the feed cannot carry)."""
    for _ in range(times):
        menu.send("user 2")


def top(menu):
    """The top window; while a scanning screen builds the restored stack, none."""
    stack = menu.dump()["stack"]
    return stack[-1] if stack else {"type": None}


def tools_running(name):
    found = []
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    words = f.read().split(b"\0")
            except OSError:
                continue
            if any(os.path.basename(w) == name.encode() for w in words[:2]):
                found.append(int(pid))
    return found


def thread_names(pid):
    names = []
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, task)) as f:
                names.append(f.read().strip())
        except OSError:
            pass
    return names


class StorePages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        harness.install()
        cls.world = store_world.StoreWorld("/tmp/store-world").serve()

    @classmethod
    def tearDownClass(cls):
        cls.world.stop()

    def setUp(self):
        for path in ("/tmp/state.json", "/tmp/cmd_to_run.sh", "/mnt/UDISK/system.json"):
            if os.path.exists(path):
                os.unlink(path)
        subprocess.run(["rm", "-rf", APPS, CACHE, DOWNLOADS], check=True)
        self.world.build_tree()
        self.world.slow_packages.clear()
        self.world.unstall()
        self.world.redirects.clear()
        self.use_server(self.world.https_address)
        clear_fake_calls()
        self.menu = None

    def tearDown(self):
        if self.menu:
            self.menu.stop()

    def use_server(self, address, servers=None):
        servers = servers or [{"name": "Local", "url": self.world.https_address},
                              {"name": "Plain", "url": self.world.http_address}]
        write("/mnt/SDCARD/System/storeurls.json", json.dumps(servers))
        write("/mnt/UDISK/system.json", json.dumps({"storeurl": address}))

    def start(self, stack=FRONT):
        write("/tmp/state.json", json.dumps({"list": stack}))
        self.menu = harness.Deskui()
        self.settle(lambda: top(self.menu)["type"] == stack[-1]["type"], "the restored page")
        return self.menu

    def settle(self, condition, what, timeout=20.0):
        if not wait_for(condition, timeout=timeout, interval=0.05):
            raise AssertionError("%s never happened:\n%s" % (what, self.menu.output()[-5000:]))

    def wait_log(self, text, count=1, timeout=20.0):
        self.settle(lambda: self.menu.output().count(text) >= count, repr(text), timeout)

    def open_package(self, category_row, package_row):
        """From the front page to a package's detail window."""
        menu = self.menu
        self.wait_log("MarketMenu 1 Games")
        press(menu, "Down", category_row)
        press(menu, "Space")
        self.settle(lambda: top(menu)["type"] == 31, "the package list")
        press(menu, "Down", package_row)
        press(menu, "Space")
        self.settle(lambda: top(menu)["type"] == 32, "the detail window")
        return top(menu)

    def assert_nothing_half_written(self):
        self.assertEqual(glob.glob(APPS + "/.unpack-*") + glob.glob(APPS + "/.old-*"), [])
        self.assertEqual(os.listdir(DOWNLOADS) if os.path.isdir(DOWNLOADS) else [], [])
        self.assertEqual(tools_running("wget"), [])

    def test_install_open_and_uninstall(self):
        menu = self.start()
        detail = self.open_package(0, 0)
        self.assertEqual((detail["listpkg"], detail["itempkg"]), ("tools", "hello"))
        # The index came over HTTPS with the certificate checked.
        index_call = next(c for c in fake_calls("wget-ssl"))
        self.assertEqual(index_call[-1], "https://%s/store/cache.zip" % self.world.https_address)
        self.assertNotIn("--no-check-certificate", index_call)
        menu.shot("/tmp/store-detail.png")

        press(menu, "Space")  # Install
        self.wait_log("unzip done.")
        self.wait_log("package hello installed")
        with open(APPS + "/hello/config.json") as f:
            self.assertEqual(json.load(f)["package"], "hello")
        self.assert_nothing_half_written()
        self.assertIn(["-o", "-qq", DOWNLOADS + "/hello.zip", "-d"], [c[:4] for c in fake_calls("unzip")])
        menu.shot("/tmp/store-installed.png")

        # Back on the tab window the Apps tab is built again with the new app.
        rebuilt = menu.output().count("app tabitem.tabmenu=")
        back(menu, 2)
        self.settle(lambda: top(menu)["type"] == 30, "back on the front page")
        back(menu)
        self.settle(lambda: top(menu)["type"] == 0, "back on the tab window")
        self.wait_log("app tabitem.tabmenu=", rebuilt + 1)

        # Open: the launcher's line, every outside part one quoted word.
        menu = self.menu
        menu.stop()
        self.menu = None
        write("/tmp/state.json", json.dumps({"list": FRONT + [
            {"title": 136, "type": 31, "listpkg": "tools"},
            {"title": 16, "type": 32, "listpkg": "tools", "itempkg": "hello"}]}))
        self.menu = harness.Deskui()
        self.settle(lambda: top(self.menu)["type"] == 32, "the restored detail window")
        self.wait_log("installed\n")
        press(self.menu, "Space")  # OPEN
        self.assertEqual(self.menu.wait(timeout=15), 0)
        line = read("/tmp/cmd_to_run.sh")
        self.assertEqual(line, 'cd "%s/hello"; chmod a+x "./launch.sh"; "./launch.sh" ' % APPS)
        subprocess.run(["sh", "/tmp/cmd_to_run.sh"], check=True, timeout=10)
        self.assertEqual(read("/tmp/store-app-hello.ran"), "hello from hello\n")
        # The restored stack brings the detail window back, still installed.
        saved = json.loads(read("/tmp/state.json"))["list"]
        self.assertEqual(saved[-1]["itempkg"], "hello")

        self.menu = harness.Deskui()
        self.settle(lambda: top(self.menu)["type"] == 32, "the detail window after the launch")
        self.wait_log("installed\n")
        press(self.menu, "Down")  # Uninstall
        press(self.menu, "Space")
        self.wait_log("after remove:")
        self.settle(lambda: not os.path.exists(APPS + "/hello"), "the app removed")
        self.assertTrue(os.path.isdir(APPS))

    def test_an_install_killed_between_its_renames_is_undone_at_start(self):
        # What a kill between the two renames of an install leaves: the old
        # app only aside, the new one still in its staging folder.
        os.makedirs(APPS + "/.old-Kx3q9Z/hello")
        store_world.write_zip("/tmp/old-hello.zip", [("hello/" + f, d if isinstance(d, bytes) else d.encode(), None)
                                                     for f, d in store_world.app_files("hello", "Hello").items()])
        subprocess.run(["unzip", "-qq", "/tmp/old-hello.zip", "-d", APPS + "/.old-Kx3q9Z"], check=True)
        os.makedirs(APPS + "/.unpack-Pw2r8T/hello")
        self.start(HOME_AND_TABS)
        self.wait_log("/mnt/UDISK/Apps/hello put back")
        self.assertEqual(sorted(os.listdir(APPS)), ["hello"])
        self.assertIn("add Hello icon(", self.menu.output(), "the catalogue lists the app put back")

    def test_a_server_that_is_down_gives_an_empty_store(self):
        self.use_server("127.0.0.1:1")
        menu = self.start()
        self.wait_log("thread download failed")
        self.wait_log("parse downloaded json")
        self.assertEqual(top(menu)["type"], 30)
        self.assertNotIn("MarketMenu 0", menu.output())
        self.assertFalse(os.path.exists(CACHE))
        # Back leaves the empty page; the menu stays up.
        back(menu)
        self.settle(lambda: top(menu)["type"] == 0, "back on the tab window")

    def test_failures_are_told_in_a_notice(self):
        # (what the server does, the notice's text)
        def down():
            self.use_server("127.0.0.1:1")

        def plain_as_https():
            # An HTTPS client meeting a server that speaks plain HTTP.
            self.use_server(self.world.http_address.replace("http://", ""))

        def garbage_index():
            with open(os.path.join(self.world.tree, "store", "cache.zip"), "wb") as f:
                f.write(b"this is no archive")

        def untrusted_certificate():
            self.use_server(self.world.untrusted_address)

        cases = [(down, "Connection Failed"), (untrusted_certificate, "Store Url\nError"),
                 (garbage_index, "Store\nload fail")]
        for arrange, text in cases:
            with self.subTest(arrange.__name__):
                try:
                    self.world.build_tree()
                    self.use_server(self.world.https_address)
                    subprocess.run(["rm", "-rf", CACHE], check=True)
                    arrange()
                    self.start()
                    self.wait_log("store notice: " + text)
                    self.settle(lambda: top(self.menu)["type"] == 30, "the empty front page")
                    self.assertNotIn("MarketMenu 0", self.menu.output())
                finally:
                    self.menu.stop()
                    self.menu = None
        # The MENU popup's Refresh tells its failure too.
        self.world.build_tree()
        self.use_server(self.world.https_address)
        menu = self.start()
        self.wait_log("MarketMenu 1 Games")
        with open(os.path.join(self.world.tree, "store", "cache.zip"), "wb") as f:
            f.write(b"this is no archive")
        press(menu, "Escape")
        press(menu, "Space")
        self.wait_log("store notice: Store\nload fail")

    def test_a_redirect_is_not_followed(self):
        self.world.redirect("hello.zip", self.world.http_address + "/store/packages/hello.zip")
        menu = self.start()
        self.open_package(0, 0)
        press(menu, "Space")
        self.wait_log("download fail\n")
        self.wait_log("store notice: Connection Failed")
        self.assertEqual(sum(1 for r in self.world.requests if r.endswith("/hello.zip")), 1,
                         "only the HTTPS request, not the plain one it was sent to")
        self.assertFalse(os.path.exists(APPS + "/hello"))
        self.assert_nothing_half_written()

    def test_a_stalled_index_is_cancelled_by_b_and_ends_by_itself(self):
        self.world.stall("cache.zip")
        # The Store page's scanning screen waits for the index.
        write("/tmp/state.json", json.dumps({"list": FRONT}))
        self.menu = menu = harness.Deskui()
        self.wait_log("thread download https://")
        self.settle(lambda: tools_running("wget"), "the index download")
        back(menu)
        self.wait_log("index download cancelled")
        self.wait_log("thread download canceled.")
        self.settle(lambda: top(menu)["type"] == 0, "back on the tab window")
        self.assertEqual(tools_running("wget"), [])
        self.assertNotIn("store notice", menu.output())
        menu.stop()
        self.menu = None

        # Nobody presses B: the fetch ends once nothing came for 15 s.
        write("/tmp/state.json", json.dumps({"list": FRONT}))
        self.menu = harness.Deskui()
        self.wait_log("no progress for 15 s", timeout=40)
        self.wait_log("store notice: Connection Failed")
        self.settle(lambda: not tools_running("wget"), "the download tool ended")
        self.settle(lambda: top(self.menu)["type"] == 30, "the empty front page")

    def test_a_slow_download_cancelled_installs_nothing(self):
        self.world.slow("bigapp", bytes_per_second=60000)
        menu = self.start()
        self.open_package(1, 3)
        press(menu, "Space")  # Install
        self.settle(lambda: any(" done: " in l and " 0KB" not in l for l in menu.output().splitlines()
                                if l.startswith("download [")), "progress in the log")
        menu.shot("/tmp/store-downloading.png")
        self.assertTrue(tools_running("wget"))
        # "marketdownloader" as far as the kernel keeps a thread's name.
        self.assertIn("marketdownloade", thread_names(menu.proc.pid))
        press(menu, "Space")  # Cancel
        self.wait_log("thread download canceled.")
        self.settle(lambda: not tools_running("wget"), "the download tool ended")
        self.assertFalse(os.path.exists(APPS + "/bigapp"))
        self.assertEqual(glob.glob(APPS + "/.unpack-*"), [])
        self.assertEqual(os.listdir(DOWNLOADS), [], "the partial archive is removed")
        output = menu.output()
        self.assertNotIn("unzip start.", output[output.index("cancel download"):])
        # Cancel did not start the download again.
        self.assertEqual(sum(1 for c in fake_calls("wget-ssl") if c[-1].endswith("/bigapp.zip")), 1)
        # Install is offered again and works.
        self.world.slow_packages.clear()
        press(menu, "Space")
        self.wait_log("package bigapp installed")
        self.assertTrue(os.path.exists(APPS + "/bigapp/data.bin"))

    def test_refused_archives_leave_nothing(self):
        cases = [  # (category row, package row, folder that must not appear, what the log says)
            (0, 2, "broken", "unzip of"),
            (1, 0, "sneaky", "refused: a path with a . or .. step"),
            (1, 1, "linky", "refused: a symbolic link"),
            (1, 2, "rooted", "refused: an absolute path"),
            (1, 4, "unipath", "refused: a path extra field"),
            (1, 5, "liar", "unzip wrote more than the"),
            (1, 6, "bomb", "refused: its entries declare"),
            (1, 7, "fat", "it may have"),
        ]
        for category, row, name, reason in cases:
            with self.subTest(name):
                try:
                    self.start()
                    self.open_package(category, row)
                    fails = self.menu.output().count("download fail\n")
                    press(self.menu, "Space")
                    self.wait_log("download fail\n", fails + 1)
                    self.assertIn(reason, self.menu.output())
                    self.assertFalse(os.path.exists(APPS + "/" + name))
                    self.assertFalse(os.path.exists(APPS + "/hello"))
                    self.assertFalse(os.path.exists("/tmp/rooted-was-here"))
                    self.assert_nothing_half_written()
                finally:
                    self.menu.stop()
                    self.menu = None

    def test_an_archive_that_does_not_match_its_digest_is_refused(self):
        other = "/tmp/store-world/other.zip"
        store_world.package_zip(other, "notes", "Notes", "app")
        with open(other, "ab") as f:
            f.write(b"x")  # a valid archive, other bytes than the index names
        with open(other, "rb") as f:
            self.world.replace_package("notes", f.read())
        self.start()
        self.open_package(0, 1)
        press(self.menu, "Space")
        self.wait_log("download fail\n")
        self.assertIn("is not the index's", self.menu.output())
        self.assertFalse(os.path.exists(APPS + "/notes"))

    def test_the_chooser_marks_the_server_in_use_inside_its_row(self):
        chooser = HOME_AND_TABS + [{"title": 141, "type": 35}]

        def shot(address, path):
            self.use_server(address)
            self.start(chooser)
            self.wait_log("runWindows")
            if os.path.exists(path):
                os.unlink(path)
            picture = png_io.read(self.menu.shot(path))
            self.menu.stop()
            self.menu = None
            return picture

        marked = shot(self.world.https_address, "/tmp/store-chooser-marked.png")
        # An address of no entry: no row is marked, all else is the same.
        unmarked = shot("nowhere.example", "/tmp/store-chooser-unmarked.png")
        changed = [x for y in range(80, 650) for x in range(1280)
                   if marked.getpixel((x, y)) != unmarked.getpixel((x, y))]
        self.assertTrue(changed, "no mark drawn")
        # The rows' picture is 856 pixels wide, drawn 10 in from the list's edge.
        self.assertLess(max(changed), 10 + 856)
        self.assertGreater(min(changed), 10 + 856 - 100)

    def test_icons_claiming_huge_pictures_are_not_decoded(self):
        huge = store_world.png_claiming(30000, 30000)
        self.world.write_index(icons={"games": huge, "hello": huge})
        menu = self.start()
        detail = self.open_package(0, 0)
        self.assertEqual(detail["itempkg"], "hello")
        output = menu.output()
        self.assertIn("/icons/games.png claims 30000x30000 pixels", output)
        self.assertIn("/icons/hello.png claims 30000x30000 pixels", output)
        # The other icons are still shown.
        self.assertNotIn("tools.png claims", output)

    def test_plain_http_only_when_the_list_says_so_and_the_server_chooser(self):
        self.use_server(self.world.http_address)
        menu = self.start()
        self.wait_log("MarketMenu 1 Games")
        self.assertTrue(fake_calls("wget-ssl")[0][-1].startswith(self.world.http_address + "/"))
        # MENU: Refresh and the server chooser; the chooser marks the row in use.
        press(menu, "Escape")
        press(menu, "Down")
        press(menu, "Space")
        self.settle(lambda: top(menu)["type"] == 35, "the server chooser")
        menu.shot("/tmp/store-servers.png")
        clear_fake_calls()
        press(menu, "Down")  # row 1: Local (HTTPS)
        press(menu, "Space")
        # The front page fetches the new server's index at once and shows it.
        self.wait_log("MarketMenu 1 Games", 2)
        self.assertEqual(fake_calls("wget-ssl")[-1][-1], "https://%s/store/cache.zip" % self.world.https_address)
        self.settle(lambda: top(menu)["type"] == 30, "back on the front page")
        press(menu, "Space")
        self.settle(lambda: top(menu)["type"] == 31, "a category of the new server")
        self.wait_log("StoreListMenu 0 Hello")
        back(menu)
        self.settle(lambda: top(menu)["type"] == 30, "back on the front page")
        # The refresh downloads the index again and rebuilds the page.
        clear_fake_calls()
        press(menu, "Escape")
        press(menu, "Space")
        self.wait_log("market refresh storeserver")
        self.assertEqual(fake_calls("wget-ssl")[-1][-1], "https://%s/store/cache.zip" % self.world.https_address)


if __name__ == "__main__":
    unittest.main()
