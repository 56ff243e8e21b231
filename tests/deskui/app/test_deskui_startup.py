"""deskui's start-up and shutdown, run headless in a fresh sandbox root."""
import json
import os
import shutil
import unittest

from orvani_sandbox import read, require_sandbox, slots, set_slot, write, wait_for
import deskui_harness as harness


def settings(**members):
    write("/mnt/UDISK/system.json", json.dumps(members))


class FreshStart(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        harness.install()
        set_slot(4, 1)
        with harness.Deskui() as menu:
            cls.dump = menu.dump()
            cls.shot = menu.shot("/tmp/home.png")
            cls.log = menu.stop()

    def test_builds_the_navigation_page(self):
        # The navigation page with the tab window above it.
        self.assertEqual([(w["title"], w["type"]) for w in self.dump["stack"]], [(214, 48), (214, 0)])
        self.assertIn("nothing to restore", self.log)

    def test_draws_a_full_screen_frame(self):
        self.assertEqual(harness.png_size(self.shot), (1280, 720))
        # SDL's dummy video driver has no accelerated renderer.
        self.assertIn("using the software renderer", self.log)

    def test_writes_the_english_file_and_its_short_copy(self):
        english = json.loads(read("/usr/orvani/res/lang/en.lang"))
        self.assertEqual(english["lang"], "English")
        self.assertEqual(english["75"], "LOADING")
        short = json.loads(read("/usr/orvani/res/lang/en.lang.short"))
        self.assertEqual(list(short), [str(i) for i in range(88, 213)])

    def test_hands_the_shortcut_but_no_unsaved_theme_to_the_daemons(self):
        self.assertEqual(read("/tmp/orvani_osd/hotkeyshow"), "MENU+SELECT")
        self.assertFalse(os.path.exists("/tmp/orvani_osd/theme_file"))

    def test_sets_up_the_device(self):
        with open("/sys/module/gpio_keys_polled/parameters/button_config", "rb") as f:
            self.assertEqual(f.read(), b"A,B,X,Y,L,R\0")
        self.assertEqual(read("/sys/devices/system/cpu/cpu0/cpufreq/scaling_governor"), "ondemand")
        self.assertEqual(read("/sys/class/gpio/gpio227/value"), "0")
        self.assertEqual(slots()[4], 0)

    def test_makes_the_storage_folders(self):
        for folder in ("/mnt/UDISK/Store", "/mnt/UDISK/Apps", "/mnt/UDISK/Downloads", "/mnt/SDCARD/Roms/GBA",
                       "/mnt/SDCARD/Imgs/PS"):
            self.assertTrue(os.path.isdir(folder), folder)


class Restore(unittest.TestCase):
    def setUp(self):
        harness.install()

    def test_rebuilds_the_saved_stack_and_deletes_the_file(self):
        write("/tmp/state.json", json.dumps({"list": [
            {"title": "x", "type": 0},
            {"title": 214, "type": 48, "currpos": 3, "pagestart": 1, "pageend": 5},
        ]}))
        with harness.Deskui() as menu:
            dump = menu.dump()
            log = menu.stop()
        self.assertEqual([(w["type"], w["currpos"]) for w in dump["stack"]], [(48, 3)])
        self.assertIn("1 windows restored", log)
        self.assertFalse(os.path.exists("/tmp/state.json"))

    def test_an_unusable_state_file_gives_a_fresh_start_and_is_deleted(self):
        write("/tmp/state.json", "{not json")
        with harness.Deskui() as menu:
            self.assertEqual([w["type"] for w in menu.dump()["stack"]], [48, 0])
        self.assertFalse(os.path.exists("/tmp/state.json"))


class Input(unittest.TestCase):
    def setUp(self):
        harness.install()

    def test_keys_and_buttons_reach_the_window_and_show_on_screen(self):
        # The navigation page alone, as a saved stack that showed it leaves it.
        write("/tmp/state.json", json.dumps({"list": [{"title": 214, "type": 48}]}))
        with harness.Deskui() as menu:
            start = menu.dump()["stack"][0]["currpos"]
            before = harness.read_bytes(menu.shot("/tmp/before.png"))
            menu.send("hat 2", "hat 0", "key down Right", "key up Right")
            wait_for(lambda: menu.dump()["stack"][0]["currpos"] == start + 2)
            self.assertEqual(menu.dump()["stack"][0]["currpos"], start + 2)
            after = harness.read_bytes(menu.shot("/tmp/after.png"))
            self.assertNotEqual(before, after)
            menu.send("joy down 2", "joy up 2")
            wait_for(lambda: "joybuttonup 2" in menu.output())
            self.assertIn("joybuttonup 2", menu.output())


class Shutdown(unittest.TestCase):
    def setUp(self):
        harness.install()

    def test_the_last_window_closed_ends_the_menu_with_status_0(self):
        for path in ("/tmp/state.json", "/mnt/romwinidx.json"):
            if os.path.exists(path):
                os.unlink(path)
        menu = harness.Deskui()
        self.assertEqual(menu.dump().get("orvani_show"), "yes", "set for the programs the menu starts")
        menu.send("close")  # the tab window
        wait_for(lambda: len(menu.dump()["stack"]) == 1)
        menu.send("close")
        self.assertEqual(menu.wait(), 0, menu.output())
        log = menu.output()
        for line in ("a is 63, popup current window", "0 window to free", "deinit check_repeat_thread",
                     "what happen", "quit"):
            self.assertIn(line, log)
        self.assertFalse(os.path.exists("/tmp/state.json"))
        self.assertEqual(json.loads(read("/mnt/romwinidx.json")), {"list": []})


class Logging(unittest.TestCase):
    def setUp(self):
        harness.install()

    def test_a_first_argument_beginning_with_d_logs_to_standard_output(self):
        for args, on_stdout in ((("-debug",), True), ((), False), (("x",), False)):
            with harness.Deskui(args=args) as menu:
                menu.dump()
                log = menu.stop()
            self.assertEqual("runWindows" in log, on_stdout, args)


class Failures(unittest.TestCase):
    def test_without_a_sound_card_the_menu_starts_silent(self):
        harness.install()
        with harness.Deskui(env={"SDL_AUDIODRIVER": "alsa"}) as menu:
            self.assertEqual([w["type"] for w in menu.dump()["stack"]], [48, 0])
            log = menu.stop()
        self.assertIn("trying the dummy audio driver", log)

    def test_a_skin_without_background_ends_with_status_2(self):
        harness.install(theme_files=lambda rel: rel != "skin/bg.png")
        menu = harness.Deskui()
        self.assertEqual(menu.wait(), 2)
        self.assertIn("Couldn't initialize skin:", menu.output())
        self.assertIn("open background fail:", menu.output())


def run_once(**env):
    with harness.Deskui(env=env) as menu:
        menu.dump()
        return menu.stop()


class StartupFiles(unittest.TestCase):
    def setUp(self):
        harness.install()
        for path in ("/mnt/UDISK/system.json", "/mnt/SDCARD/System/storeurls.json"):
            if os.path.exists(path):
                os.unlink(path)

    def test_store_list_keeps_the_saved_store_only_when_it_has_entries(self):
        settings(storeurl="http://saved.example")
        self.assertIn("storeurl size = 0, url = store.orvani.net", run_once())
        write("/mnt/SDCARD/System/storeurls.json", json.dumps([
            {"name": "One", "url": "http://one.example"}, {"name": "", "url": "http://empty-name"},
            {"name": "Two"}, {"name": "Three", "url": "http://three.example"}]))
        settings(storeurl="http://saved.example")
        self.assertIn("storeurl size = 2, url = http://saved.example", run_once())
        settings()
        self.assertIn("storeurl size = 2, url = store.orvani.net", run_once())

    def test_licences_are_copied_into_rom_folders_that_lack_them(self):
        write("/usr/orvani/res/licenses/fceux/COPYING", "fceux licence")
        write("/usr/orvani/res/licenses/mame/COPYING", "mame licence")
        write("/mnt/SDCARD/Roms/NEOGEO/COPYING", "kept")
        run_once()
        self.assertEqual(read("/mnt/SDCARD/Roms/FC/COPYING"), "fceux licence")
        self.assertEqual(read("/mnt/SDCARD/Roms/ARCADE/COPYING"), "mame licence")
        self.assertEqual(read("/mnt/SDCARD/Roms/NEOGEO/COPYING"), "kept")

    def test_a_card_of_another_system_gets_no_folders(self):
        for part in ("mmcblk0p1", "mmcblk0p2"):
            os.makedirs("/sys/block/mmcblk0/" + part, exist_ok=True)
        shutil.rmtree("/mnt/SDCARD/Roms", ignore_errors=True)
        write("/mnt/SDCARD/kernel-5.10.img", "")
        try:
            run_once()
            self.assertFalse(os.path.exists("/mnt/SDCARD/Roms"))
        finally:
            os.unlink("/mnt/SDCARD/kernel-5.10.img")
            shutil.rmtree("/sys/block/mmcblk0")

    def test_the_time_zone_links_tmp_localtime(self):
        settings(timezone="Europe/Paris")
        run_once()
        self.assertEqual(os.readlink("/tmp/localtime"), "/usr/share/zoneinfo/Europe/Paris")

    def test_a_shortcut_outside_the_table_writes_no_file(self):
        for value, expected in ((21, "OFF"), (22, None)):
            if os.path.exists("/tmp/orvani_osd/hotkeyshow"):
                os.unlink("/tmp/orvani_osd/hotkeyshow")
            settings(osdshortcut=value)
            run_once()
            if expected is None:
                self.assertFalse(os.path.exists("/tmp/orvani_osd/hotkeyshow"))
            else:
                self.assertEqual(read("/tmp/orvani_osd/hotkeyshow"), expected)


class Themes(unittest.TestCase):
    def setUp(self):
        harness.install()
        for folder in ("/mnt/SDCARD/Themes", "/mnt/UDISK/Themes"):
            shutil.rmtree(folder, ignore_errors=True)

    def make_theme(self, folder, config):
        write("/mnt/SDCARD/Themes/%s/config.json" % folder, json.dumps(config))
        return "/mnt/SDCARD/Themes/%s/" % folder

    def test_a_listed_theme_is_chosen_and_handed_on(self):
        path = self.make_theme("Night", {"name": "Night", "fontsize": {"content_font1": 30}})
        settings(theme=path)
        with harness.Deskui() as menu:
            menu.dump()
            log = menu.stop()
        self.assertIn("BgThemePath is " + path, log)
        # The theme names no font: the language's default file, in the theme first.
        self.assertIn("open %sregular.ttf 30\nfail, try open ../res/regular.ttf" % path, log)
        self.assertEqual(read("/tmp/orvani_osd/theme_file"), path + "/skin/osdd_resource/")

    def test_the_built_in_theme_is_handed_on_as_it_is(self):
        settings(theme="../res/")
        with harness.Deskui() as menu:
            menu.dump()
        self.assertEqual(read("/tmp/orvani_osd/theme_file"), "../res/")
        self.assertEqual(read("/tmp/orvani_music/theme_file"), "../res/")

    def test_an_unlisted_saved_theme_falls_back_but_is_still_handed_on(self):
        os.makedirs("/mnt/SDCARD/Themes/Gone", exist_ok=True)
        settings(theme="/mnt/SDCARD/Themes/Gone/")
        with harness.Deskui() as menu:
            menu.dump()
            log = menu.stop()
        self.assertIn("AgThemePath is ../res/", log)
        self.assertEqual(read("/tmp/orvani_osd/theme_file"), "/mnt/SDCARD/Themes/Gone//skin/osdd_resource/")

    def test_font_sizes_of_zero_or_less_keep_the_defaults(self):
        path = self.make_theme("Broken", {"name": "Broken", "fontsize": {"content_font1": 0, "nav_font1": -4}})
        settings(theme=path)
        with harness.Deskui() as menu:
            self.assertEqual(menu.dump()["stack"][0]["type"], 48)
            log = menu.stop()
        self.assertIn("open %sregular.ttf 36" % path, log)
        self.assertIn("open %sregular.ttf 32" % path, log)

    def test_internal_storage_themes_hide_the_sd_card_ones(self):
        path = self.make_theme("Night", {"name": "Night"})
        os.makedirs("/mnt/UDISK/Themes", exist_ok=True)
        settings(theme=path)
        with harness.Deskui() as menu:
            menu.dump()
            log = menu.stop()
        self.assertIn("AgThemePath is ../res/", log)


if __name__ == "__main__":
    require_sandbox()
    unittest.main()
