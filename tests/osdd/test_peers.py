"""orvani_osdd with its peers: keywatchd's message scripts (the sample ones
of tools/osd-messages) post toasts that the daemon draws."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from osd_support import Osdd, layer, reset, wait_for  # noqa: E402
from orvani_sandbox import SOURCE_DIR, slots  # noqa: E402
import kw_support  # noqa: E402

MESSAGES = os.path.join(SOURCE_DIR, "tools", "osd-messages")


class KeyDaemonMessages(unittest.TestCase):
    def setUp(self):
        kw_support.reset_between_tests()
        reset()
        os.makedirs("/usr/orvani/osd", exist_ok=True)
        for name in os.listdir(MESSAGES):
            target = "/usr/orvani/osd/" + name
            if os.path.lexists(target):
                os.unlink(target)
            shutil.copy(os.path.join(MESSAGES, name), target, follow_symlinks=True)

    def test_volume_key_shows_the_volume_toast(self):
        with Osdd() as osd, kw_support.Keywatchd() as kw:
            kw.dev.tap("VOLUP")
            self.assertTrue(wait_for(lambda: slots()[0] == 11, 10), kw.output())
            self.assertTrue(osd.wait_logged("id[com.orvani.osd.msg.volume] type[5] size[1]"), osd.output())
            # The next step's toast comes too (whether it finds the first one
            # still showing and takes its slot depends on the machine's pace;
            # the replacement by id is the toast tests' concern).
            kw.dev.tap("VOLUP")
            self.assertTrue(wait_for(lambda: slots()[0] == 12, 10), kw.output())
            self.assertTrue(osd.wait_logged("Toast msg add", count=2, timeout=10), osd.output())
            self.assertTrue(osd.drawn_and_copied(2), osd.output())
            img = layer()
            # bg_msg_w2.png (400 wide) at 440, 80 with the volume icon at x + 24.
            self.assertGreater(img.getpixel((450, 120))[3], 150, osd.output())
            self.assertGreater(img.getpixel((835, 120))[3], 150)
            self.assertEqual(img.getpixel((845, 120))[3], 0)
            icon = [x for x in range(460, 480) if min(img.getpixel((x, 120))[:3]) > 200]
            self.assertTrue(icon)
            self.assertTrue(osd.alive() and kw.alive())

    def test_scripts_refuse_what_is_no_level(self):
        import subprocess
        for bad in ("", "1;rm", '5"}', "$(id)"):
            rc = subprocess.run(["/usr/orvani/osd/show_volume_msg.sh", bad], capture_output=True).returncode
            self.assertEqual(rc, 64, bad)
        self.assertFalse(os.path.exists("/tmp/orvani_osd/osd_toast_msg"))


if __name__ == "__main__":
    unittest.main()
