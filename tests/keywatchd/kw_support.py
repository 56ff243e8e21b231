"""Drives the real keywatchd inside the sandbox: input devices are FIFOs
under /dev/input that carry 24-byte input events, its log is taken from a
/dev/log socket of the test's own, and the outside scripts it runs are
recording stand-ins."""
import json
from orvani_sandbox import HOST_STATE
import os
import unittest
import socket
import struct
import threading
import time

from orvani_sandbox import (Daemon, disp_requests, fake_calls, install_fake_at, mixer_values, program, read,
                            set_fake_output, set_fake_handler,
                            require_sandbox, slots, set_slot, wait_for, write)

EV_SYN, EV_KEY, EV_ABS = 0, 1, 3
SYN_REPORT, SYN_DROPPED = 0, 3
KEY = {"VOLDOWN": 114, "VOLUP": 115, "POWER": 116, "A": 305, "B": 304, "X": 308, "Y": 307,
       "L": 310, "R": 311, "L2": 312, "R2": 313, "SELECT": 314, "START": 315, "MENU": 316}

SCRIPTS = ["/usr/orvani/osd/show_volume_msg.sh", "/usr/orvani/osd/show_backlight_msg.sh",
           "/usr/orvani/osd/show_charger_on_msg.sh", "/usr/orvani/osd/show_charger_off_msg.sh",
           "/usr/orvani/osd/show_battery_low_msg.sh", "/usr/orvani/bin/low_battery_led.sh",
           "/usr/orvani/bin/kill_apps.sh", "/usr/orvani/bin/orvani_btmanager",
           "/etc/init.d/hciattach", "/etc/bluetooth/bluetoothd"]


def event(type_, code, value):
    return struct.pack("<qqHHi", 0, 0, type_, code, value)


class SystemLog:
    """Collects what the daemon sends to the system log."""

    def __init__(self, path="/dev/log"):
        if os.path.exists(path):
            os.unlink(path)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.sock.bind(path)
        self.messages = []
        self.lock = threading.Lock()
        threading.Thread(target=self._collect, daemon=True).start()

    def _collect(self):
        while True:
            data = self.sock.recv(8192).decode(errors="replace")
            # "<15>Dec 21 20:00:00 keywatchd[12]: text"
            head, _, text = data.partition("]: ")
            pid = head.rsplit("[", 1)[-1]
            with self.lock:
                self.messages.append((int(pid) if pid.isdigit() else 0, text.rstrip("\n")))

    def lines(self, part="", pid=None):
        with self.lock:
            return [m for p, m in self.messages if part in m and (pid is None or p == pid)]

    def wait(self, part, count=1, timeout=5.0):
        return wait_for(lambda: len(self.lines(part)) >= count, timeout)


class InputDevice:
    """A FIFO under /dev/input, held open so writes never block."""

    def __init__(self, name):
        self.path = "/dev/input/" + name
        if not os.path.exists(self.path):
            os.mkfifo(self.path)
        self.fd = os.open(self.path, os.O_RDWR)

    def send(self, *events):
        os.write(self.fd, b"".join(event(*e) for e in events))

    def key(self, name, value):
        code = KEY[name] if isinstance(name, str) else name
        self.send((EV_KEY, code, value), (EV_SYN, SYN_REPORT, 0))

    def tap(self, name, hold=0.02):
        self.key(name, 1)
        time.sleep(hold)
        self.key(name, 0)

    def axis(self, code, value):
        self.send((EV_ABS, code, value), (EV_SYN, SYN_REPORT, 0))

    def close(self):
        if self.fd >= 0:
            os.close(self.fd)
            self.fd = -1


_log = None


def system_log():
    global _log
    if _log is None:
        _log = SystemLog()
    return _log


def calls(prog):
    return fake_calls(prog)


def wait_calls(prog, count=1, timeout=10.0):
    return wait_for(lambda: len(fake_calls(prog)) >= count, timeout)


class Keywatchd:
    """The daemon with its devices; settings go to system.json before it starts."""

    def __init__(self, devices=("event0",), settings=None, divisor=None, args=(), wait_devices=True):
        require_sandbox()
        self.log = system_log()
        for path in SCRIPTS:
            if not os.path.lexists(path):
                install_fake_at(path)
        base = {"vol": 10, "brightness": 5, "dimtime": 300}
        base.update(settings or {})
        write("/mnt/UDISK/system.json", json.dumps(base))
        self.devices = [InputDevice(name) for name in devices]
        env = dict(os.environ)
        if divisor:
            env["KEYWATCHD_TEST_TIME_DIVISOR"] = str(divisor)
        self.daemon = Daemon([program("keywatchd")] + list(args), env=env)
        self.pid = self.daemon.proc.pid
        try:
            if wait_devices and not args:
                for i, d in enumerate(self.devices):
                    assert self.wait_logged("add device %d: %s" % (i + 1, d.path)), self.output()
                # The threads are up once the settings are in the slots.
                assert wait_for(lambda: slots()[1] == base["brightness"] and slots()[13] == base["dimtime"])
                time.sleep(0.05)
        except BaseException:
            self.stop()
            raise

    @property
    def dev(self):
        return self.devices[0]

    def output(self):
        return self.daemon.output() + "\n--- log\n" + "\n".join(self.log.lines(pid=self.pid))

    def alive(self):
        return self.daemon.proc.poll() is None

    def logged(self, part):
        return self.log.lines(part, self.pid)

    def wait_logged(self, part, count=1, timeout=10.0):
        return wait_for(lambda: len(self.logged(part)) >= count, timeout)

    def handled(self):
        """Key and trigger events the daemon has taken (each logs one activity line)."""
        return len(self.logged("dimmed state"))

    def key(self, name, value, timeout=10.0):
        """Sends a key event and waits until the daemon has taken it, so a
        pause that follows starts when the daemon saw the key."""
        before = self.handled()
        self.dev.key(name, value)
        assert self.wait_logged("dimmed state", before + 1, timeout), self.output()

    def axis(self, code, value, timeout=10.0):
        before = self.handled()
        self.dev.axis(code, value)
        assert self.wait_logged("dimmed state", before + 1, timeout), self.output()

    def stop(self):
        self.daemon.stop()
        for d in self.devices:
            d.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def settings_file():
    return json.loads(read("/mnt/UDISK/system.json"))


def most_repeats(held):
    """Volume repeats a key held this long (seconds, from the test sending the
    press to it seeing the release taken) can have given: the first more than
    half a second after the daemon took the press, then one per 100 ms pass."""
    return int((held - 0.5) / 0.1) + 1 if held > 0.5 else 0


def wait_calls_settled(*progs, quiet=0.3, timeout=5.0):
    """True once the calls recorded of these stand-ins have not changed for
    `quiet` seconds: a script the daemon forked just before it was stopped
    may not be running its own program yet, so no process shows its path,
    and records its call a moment later."""
    last, since = None, time.monotonic()
    end = since + timeout
    while time.monotonic() < end:
        now = tuple(len(fake_calls(p)) for p in progs)
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return True
        time.sleep(0.02)
    return False


def wait_scripts_ended(*paths, timeout=10.0):
    """True once no process runs any of these scripts: what the daemon
    started in the background has recorded its call by then."""
    def running():
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                words = read("/proc/%s/cmdline" % pid, "rb").split(b"\0")
            except OSError:
                continue
            if any(p.encode() in words for p in paths):
                return True
        return False
    return wait_for(lambda: not running(), timeout)


def named_process(name, seconds=60):
    """A process the daemon's lookup finds under this name."""
    import subprocess
    return subprocess.Popen([name, str(seconds)], executable="/bin/sleep")


def reset_between_tests():
    """Each test of a script starts from the same files."""
    import shutil
    for path in ["/tmp/orvani_osd", "/tmp/orvani_inputd"]:
        shutil.rmtree(path, ignore_errors=True)
    for name in os.listdir("/tmp"):
        full = os.path.join("/tmp", name)
        if os.path.isfile(full) or os.path.islink(full):
            os.unlink(full)
    for name in os.listdir("/dev/input"):
        full = os.path.join("/dev/input", name)
        if os.path.isdir(full):
            shutil.rmtree(full)
        else:
            os.unlink(full)
    write("/fakes/calls.jsonl", "")
    for sub in ("stdout", "rc", "handlers"):
        for name in os.listdir("/fakes/" + sub):
            os.unlink(os.path.join("/fakes", sub, name))
    os.makedirs("/tmp/orvani_osd", exist_ok=True)
    for name in ("disp.log", "disp_brightness"):
        if os.path.exists(HOST_STATE + "/" + name):
            os.unlink(HOST_STATE + "/" + name)
    write(HOST_STATE + "/alsa/card0/ctl3", "0\n0\n")
    if os.path.isdir("/sys/power/state"):
        os.rmdir("/sys/power/state")
    elif os.path.exists("/sys/power/state"):
        os.unlink("/sys/power/state")
    write("/sys/power/state", "")
    write("/sys/class/rfkill/rfkill0/state", "1\n")
    for attr in ("effect_lr", "effect_m"):
        write("/sys/class/led_anim/" + attr, "")
    write("/sys/class/power_supply/axp2202-battery/status", "Discharging\n")
    write("/sys/class/power_supply/axp2202-battery/capacity", "80\n")
    write("/sys/class/power_supply/axp2202-usb/online", "0\n")
    if os.path.exists("/dev/shm/varcell_slots"):
        os.unlink("/dev/shm/varcell_slots")


def disp_requests_since(mark):
    from orvani_sandbox import disp_requests
    return disp_requests()[mark:]


class KeywatchdTest(unittest.TestCase):
    """A test of the daemon: it starts from the same files as every other,
    and the stand-in processes it starts (run_processes) end after it."""

    def setUp(self):
        reset_between_tests()
        self.processes = []

    def tearDown(self):
        for p in self.processes:
            p.kill()
            p.wait()

    def run_processes(self, *names):
        self.processes += [named_process(n) for n in names]
