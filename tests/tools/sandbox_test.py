"""The sandbox itself: what tests rely on to stand in for the console."""
import os
import subprocess
import unittest

import orvani_sandbox as sb

sb.require_sandbox()


class SandboxIsolation(unittest.TestCase):
    def test_console_paths_belong_to_the_sandbox_root(self):
        root = os.environ["ORVANI_SANDBOX"]
        for path in ("/mnt/UDISK", "/tmp", "/sys/class/power_supply", "/var/lib/orvani-host", "/etc/wifi",
                     "/usr/orvani", "/dev/input"):
            self.assertTrue(os.path.isdir(path), path)
        self.assertTrue(root)
        self.assertEqual(sb.read("/sys/class/power_supply/axp2202-battery/capacity"), "80\n")

    def test_the_rest_of_the_host_is_read_only(self):
        for path in ("/usr/bin/orvani-probe", "/etc/apt/orvani-probe",
                     os.path.join(sb.SOURCE_DIR, "orvani-probe")):
            with self.assertRaises(OSError):
                sb.write(path, "x")

    def test_own_process_and_network_namespaces(self):
        pids = [int(p) for p in os.listdir("/proc") if p.isdigit()]
        self.assertIn(1, pids)
        self.assertLess(len(pids), 20, "only the sandbox's own processes are visible")
        links = os.listdir("/sys/class/net") if os.path.isdir("/sys/class/net") else []
        self.assertNotIn("eth0", links)
        out = subprocess.run(["cat", "/proc/net/dev"], capture_output=True, text=True).stdout
        interfaces = [line.split(":")[0].strip() for line in out.splitlines()[2:]]
        self.assertEqual(interfaces, ["lo"])


class StandIns(unittest.TestCase):
    def setUp(self):
        sb.clear_fake_calls()

    def test_calls_are_recorded_with_their_exact_arguments(self):
        odd = ["it's", 'a "name"', "$HOME", "`x`", "中文", "new\nline", ""]
        subprocess.run(["poweroff"] + odd, check=True)
        subprocess.run(["killall", "-9", "mplayer"], check=True)
        self.assertEqual(sb.fake_calls("poweroff"), [odd])
        self.assertEqual(sb.fake_calls(), [["poweroff"] + odd, ["killall", "-9", "mplayer"]])

    def test_output_exit_code_and_handler_are_set_by_the_test(self):
        sb.set_fake_output("wpa_cli", "OK\n")
        sb.write("/fakes/rc/wpa_cli", "3")
        done = subprocess.run(["wpa_cli", "status"], capture_output=True, text=True)
        self.assertEqual((done.stdout, done.returncode), ("OK\n", 3))
        sb.set_fake_handler("ifconfig", 'echo "handled $1" > /tmp/handled\n')
        subprocess.run(["ifconfig", "wlan0"], check=True)
        self.assertEqual(sb.read("/tmp/handled"), "handled wlan0\n")

    def test_a_stand_in_can_sit_at_an_absolute_path(self):
        sb.install_fake_at("/usr/orvani/bin/notify.sh")
        subprocess.run(["/usr/orvani/bin/notify.sh", "volume", "7"], check=True)
        self.assertEqual(sb.fake_calls("notify.sh"), [["volume", "7"]])


class SettingSlots(unittest.TestCase):
    def test_the_slot_tool_and_the_test_helper_see_the_same_slots(self):
        varcell = sb.program("varcell")
        subprocess.run([varcell, "0=12", "19=1"], check=True)
        self.assertEqual(sb.slots()[0], 12)
        self.assertEqual(sb.slots()[19], 1)
        sb.set_slot(5, -3)
        out = subprocess.run([varcell, "5"], capture_output=True, text=True, check=True).stdout
        self.assertEqual(out, "-3\n")
        listing = subprocess.run([varcell], capture_output=True, text=True, check=True).stdout.splitlines()
        self.assertEqual(len(listing), 20)
        self.assertEqual(listing[0], "0=12")
        bad = subprocess.run([varcell, "20=1"], capture_output=True, text=True)
        self.assertNotEqual(bad.returncode, 0)


if __name__ == "__main__":
    unittest.main()
