"""The app store on file systems that run out of room, in the real menu with
the real wget-ssl and unzip against our local HTTPS store server: the
sandbox mounts small memory file systems at the installed-apps folder and
the download folder (SANDBOX_OPTIONS in CMakeLists.txt)."""
import json
import os
import subprocess
import sys
import unittest

from orvani_sandbox import SOURCE_DIR, clear_fake_calls, empty_folder, fake_calls, small_file_system, write
import deskui_harness as harness
from deskui_harness import press
import test_store_pages as pages

sys.path.insert(0, os.path.join(SOURCE_DIR, "tools/sandbox"))
import store_world  # noqa: E402

APPS = pages.APPS
DOWNLOADS = pages.DOWNLOADS
MIB = 1 << 20
SPACE_ROW = 2  # the third category of the front page
ROOMY, HEAVY = 0, 1  # its rows


def free_mib(path):
    st = os.statvfs(path)
    return st.f_bavail * st.f_frsize // MIB


class StoreSpace(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The fixtures are sized against these: roomy's 36 MiB and the
        # menu's reserve do not fit the apps folder, heavy's 30 MiB archive
        # does not fit the download folder, whose space, once the partial
        # archive is removed, is more than the reserve.
        cls.apps_bytes = small_file_system(APPS)
        cls.downloads_bytes = small_file_system(DOWNLOADS)
        assert 36 * MIB < cls.apps_bytes < (36 + 16) * MIB, cls.apps_bytes
        assert 16 * MIB < cls.downloads_bytes < 30 * MIB, cls.downloads_bytes
        harness.install()
        cls.world = store_world.StoreWorld("/tmp/store-world").serve()
        cls.world.add_space_packages()

    @classmethod
    def tearDownClass(cls):
        cls.world.stop()

    def setUp(self):
        for path in ("/tmp/state.json", "/tmp/cmd_to_run.sh", "/mnt/UDISK/system.json"):
            if os.path.exists(path):
                os.unlink(path)
        empty_folder(APPS)
        empty_folder(DOWNLOADS)
        subprocess.run(["rm", "-rf", pages.CACHE], check=True)
        self.world.write_space_index()
        servers = [{"name": "Local", "url": self.world.https_address}]
        write("/mnt/SDCARD/System/storeurls.json", json.dumps(servers))
        write("/mnt/UDISK/system.json", json.dumps({"storeurl": self.world.https_address}))
        clear_fake_calls()
        self.menu = None

    def tearDown(self):
        if self.menu:
            self.menu.stop()

    def settle(self, condition, what, timeout=20.0):
        pages.StorePages.settle(self, condition, what, timeout)

    def wait_log(self, text, count=1, timeout=20.0):
        pages.StorePages.wait_log(self, text, count, timeout)

    def start(self):
        write("/tmp/state.json", json.dumps({"list": pages.FRONT}))
        self.menu = harness.Deskui()
        self.settle(lambda: pages.top(self.menu)["type"] == 30, "the front page")

    def install(self, package_row):
        """Opens a package of the space category and presses Install; returns
        the log from then on, once the download has ended."""
        self.start()
        self.wait_log("MarketMenu 2 Space")
        press(self.menu, "Down", SPACE_ROW)
        press(self.menu, "Space")
        self.settle(lambda: pages.top(self.menu)["type"] == 31, "the package list")
        press(self.menu, "Down", package_row)
        press(self.menu, "Space")
        self.settle(lambda: pages.top(self.menu)["type"] == 32, "the detail window")
        start = len(self.menu.output())
        press(self.menu, "Space")  # Install
        self.settle(lambda: "download fail\n" in self.menu.output()[start:] or
                    "installed\n" in self.menu.output()[start:], "the download's end")
        log = self.menu.output()[start:]
        self.assertIn("download fail\n", log)
        self.wait_log("store notice: ")
        return self.menu.output()[start:]

    def notice(self, log):
        """The notice's text (its first two lines)."""
        lines = log[log.index("store notice: ") + len("store notice: "):].split("\n")
        return "\n".join(lines[:2])

    @staticmethod
    def files_of(folder):
        found = {}
        for name in os.listdir(folder):
            with open(os.path.join(folder, name), "rb") as f:
                found[name] = f.read()
        return found

    def unzip_runs_of(self, name):
        return [c for c in fake_calls("unzip") if any(a.endswith("/" + name + ".zip") for a in c)]

    def assert_nothing_left_over(self, name):
        leftovers = [n for n in os.listdir(APPS) if n.startswith((".unpack-", ".old-"))]
        self.assertEqual(leftovers, [])
        self.assertEqual(os.listdir(DOWNLOADS), [], "the archive is removed")
        self.assertEqual(pages.tools_running("wget"), [])
        self.assertEqual(pages.tools_running("unzip"), [])

    def assert_notice_closes_onto_the_detail_window(self):
        press(self.menu, "Space")
        self.settle(lambda: pages.top(self.menu)["type"] == 32, "the detail window again")

    def test_a_package_larger_than_the_free_space_is_refused_before_unpacking(self):
        # An older roomy, from before config.json named its package: the
        # catalogue does not match it, so Install is offered over it.
        old = store_world.app_files("roomy", "Roomy")
        old["config.json"] = json.dumps({"label": "Roomy", "launch": "launch.sh", "icon": "icon.png"})
        for name, data in old.items():
            write(APPS + "/roomy/" + name, data, "wb" if isinstance(data, bytes) else "w")
        before = self.files_of(APPS + "/roomy")

        log = self.install(ROOMY)
        self.assertRegex(log, r"roomy.zip refused: its entries declare 377\d{5} bytes, \d+ are free")
        self.assertEqual(self.unzip_runs_of("roomy"), [], "refused before unpacking")
        self.assertEqual(self.notice(log), "SD space low\n%dM left" % free_mib(APPS))
        self.assertEqual(self.files_of(APPS + "/roomy"), before, "the old app stays")
        self.assert_nothing_left_over("roomy")
        self.assert_notice_closes_onto_the_detail_window()

    def test_a_download_that_fills_its_folder_fails_cleanly(self):
        log = self.install(HEAVY)
        self.assertNotIn("download done", log)
        self.assertEqual(self.notice(log), "SD space low\n%dM left" % free_mib(DOWNLOADS))
        self.assertEqual(self.unzip_runs_of("heavy"), [])
        self.assertFalse(os.path.exists(APPS + "/heavy"))
        self.assert_nothing_left_over("heavy")
        self.assert_notice_closes_onto_the_detail_window()

    def test_an_index_that_fills_the_download_folder_names_its_space(self):
        # The download folder nearly full of something else; the index
        # archive is 3 MiB that do not compress.
        free = os.statvfs(DOWNLOADS).f_bavail * os.statvfs(DOWNLOADS).f_frsize
        with open(DOWNLOADS + "/filler", "wb") as f:
            f.truncate(0)
            f.write(bytes(free - MIB))
        self.world.write_space_index(icons={"games": os.urandom(3 << 20)})
        self.start()
        self.wait_log("store notice: ")
        log = self.menu.output()
        self.assertIn("thread download failed", log)
        self.assertEqual(self.notice(log), "SD space low\n%dM left" % free_mib(DOWNLOADS))
        self.assertEqual(os.listdir(DOWNLOADS), ["filler"], "the partial index archive is removed")
        self.assertFalse(os.path.exists(pages.CACHE))
        self.assertNotIn("MarketMenu 0", log)
        press(self.menu, "Space")
        self.settle(lambda: pages.top(self.menu)["type"] == 30, "the empty front page")


if __name__ == "__main__":
    unittest.main()
