"""Runs the real deskui headless inside the sandbox: SDL's dummy video and
audio drivers, the program and its built-in theme laid out under
/usr/orvani as on the console, and the test hook's command FIFO to feed
events, take PNG screenshots and read the window stack back."""
import json
import os
import shutil
import subprocess
import time

from orvani_sandbox import BUILD_DIR, read, wait_for

BIN_DIR = "/usr/orvani/bin"
RES_DIR = "/usr/orvani/res"
FEED = "/tmp/deskui-test-feed"


def install(theme_files=None):
    """The program in /usr/orvani/bin and its res beside it: the build's
    theme files linked (or only those theme_files allows), the language
    folder the test's own."""
    os.makedirs(BIN_DIR, exist_ok=True)
    # Replaced, not rewritten: the kernel may still hold the last run's text
    # for a moment after its process was reaped.
    if os.path.lexists(BIN_DIR + "/deskui"):
        os.unlink(BIN_DIR + "/deskui")
    shutil.copy(os.path.join(BUILD_DIR, "deskui", "deskui"), BIN_DIR + "/deskui")
    built = os.path.join(BUILD_DIR, "res")
    for sub in ("skin", "sound"):
        os.makedirs(os.path.join(RES_DIR, sub), exist_ok=True)
        for name in os.listdir(os.path.join(built, sub)):
            rel = sub + "/" + name
            target = os.path.join(RES_DIR, rel)
            if theme_files is not None and not theme_files(rel):
                continue
            if not os.path.lexists(target):
                os.symlink(os.path.join(built, rel), target)
    for font in ("regular.ttf", "full.ttf"):
        target = os.path.join(RES_DIR, font)
        if (theme_files is None or theme_files(font)) and not os.path.lexists(target):
            os.symlink(os.path.join(built, font), target)
    os.makedirs(RES_DIR + "/lang", exist_ok=True)


def environment(extra=None):
    env = dict(os.environ)
    env.update({"SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy", "DESKUI_TEST_FEED": FEED})
    env.update(extra or {})
    return env


class Deskui:
    """One run of deskui with the hook on; stop() ends it and returns its log."""

    count = 0

    def __init__(self, args=("-d",), env=None):
        Deskui.count += 1
        if not os.path.exists(FEED):
            os.mkfifo(FEED)
        self.log_path = "/fakes/deskui-%d.log" % Deskui.count
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen([BIN_DIR + "/deskui", *args], cwd=BIN_DIR, env=environment(env),
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.feed = os.open(FEED, os.O_RDWR)

    def send(self, *lines):
        os.write(self.feed, "".join(line + "\n" for line in lines).encode())

    def dump(self, timeout=10.0):
        """The window stack and frame count, once the loop runs."""
        path = "/tmp/deskui-dump-%d.json" % time.monotonic_ns()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise AssertionError("deskui ended (%s):\n%s" % (self.proc.returncode, self.output()))
            self.send("dump " + path)
            if wait_for(lambda: os.path.exists(path), timeout=1.0):
                return json.loads(read(path))
        raise AssertionError("no dump from deskui:\n" + self.output())

    def shot(self, path, timeout=10.0):
        self.send("shot " + path)
        if not wait_for(lambda: os.path.exists(path), timeout=timeout):
            raise AssertionError("no screenshot:\n" + self.output())
        return path

    def output(self):
        return read(self.log_path, "rb").decode(errors="replace")

    def wait(self, timeout=10.0):
        try:
            return self.proc.wait(timeout)
        finally:
            self.close()

    def stop(self, timeout=10.0):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.close()
        return self.output()

    def close(self):
        if self.feed >= 0:
            os.close(self.feed)
            self.feed = -1
        self.log.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


# Keys pressed and released through the feed, one pair a press.
def press(menu, key, times=1):
    for _ in range(times):
        menu.send("key down " + key, "key up " + key)


# The stack once condition(stack) holds; fails with the last stack seen and
# the menu's log.
def settle(menu, condition, timeout=10.0):
    seen = []

    def check():
        seen[:] = [menu.dump()["stack"]]
        return condition(seen[0])
    if not wait_for(check, timeout=timeout, interval=0.05):
        raise AssertionError("stack never settled: %s\n%s" % (seen and seen[0], menu.output()[-3000:]))
    return seen[0]
