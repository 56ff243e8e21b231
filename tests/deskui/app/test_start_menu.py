"""Our start script: it runs deskui in a loop, running each hand-off so that
the game's command line contains "cmd_to_run.sh", and stops when the menu
leaves without one. A stand-in deskui plays the menu's part."""
import os
import subprocess
import unittest

from orvani_sandbox import SOURCE_DIR, read, require_sandbox, write

FAKE_MENU = """#!/bin/sh
# Each run appends a line; the first two hand off, the third does not.
echo "run $* in $(pwd)" >> /tmp/menu-runs
runs=$(wc -l < /tmp/menu-runs)
if [ "$runs" -le 2 ]; then
    printf '%s\\n' 'cat /proc/$$/cmdline | tr "\\0" " " >> /tmp/game-cmdlines; echo >> /tmp/game-cmdlines' \\
        > /tmp/cmd_to_run.sh
fi
exit 0
"""


class StartMenu(unittest.TestCase):
    def test_runs_each_hand_off_then_the_menu_again(self):
        write("/usr/orvani/bin/deskui", FAKE_MENU)
        os.chmod("/usr/orvani/bin/deskui", 0o755)
        script = os.path.join(SOURCE_DIR, "tools/start-menu")
        done = subprocess.run([script, "-d"], capture_output=True, text=True, timeout=30)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        runs = read("/tmp/menu-runs").splitlines()
        self.assertEqual(runs, ["run -d in /usr/orvani/bin"] * 3)
        games = [line for line in read("/tmp/game-cmdlines").splitlines() if line]
        self.assertEqual(len(games), 2)
        for line in games:
            self.assertIn("cmd_to_run.sh", line)
        self.assertFalse(os.path.exists("/tmp/cmd_to_run.sh"))


if __name__ == "__main__":
    require_sandbox()
    unittest.main()
