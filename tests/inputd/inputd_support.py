"""Drives the real orvani_inputd inside the sandbox: each controller half's
serial port is a pseudo-terminal linked at /dev/ttyS3 (right) or /dev/ttyS4
(left) whose other side the test writes frames into, and the virtual pad is
read back from what the host uinput form recorded."""
import glob
import os
import shutil
import struct
import time

from orvani_sandbox import HOST_STATE, Daemon, program, read, require_sandbox, wait_for, write

EV_SYN, EV_KEY, EV_ABS, EV_SW = 0, 1, 3, 5
SYN_REPORT = 0
ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y = 0, 1, 2, 3, 4, 5, 16, 17
SW_TABLET_MODE = 1
BTN = {"SOUTH": 304, "EAST": 305, "NORTH": 307, "WEST": 308, "TL": 310, "TR": 311,
       "SELECT": 314, "START": 315, "MODE": 316}

# Button bits of each half's frame.
RIGHT = {"R": 0x01, "R2": 0x02, "X": 0x04, "Y": 0x08, "A": 0x10, "B": 0x20, "SELECT": 0x40, "START": 0x80}
LEFT = {"L": 0x01, "L2": 0x02, "UP": 0x04, "LEFT": 0x08, "RIGHT": 0x10, "DOWN": 0x20, "MENU": 0x80}
REST = 2150

RIGHT_PORT, LEFT_PORT = "/dev/ttyS3", "/dev/ttyS4"
LEFT_CAL, RIGHT_CAL = "/mnt/UDISK/joypad.config", "/mnt/UDISK/joypad_right.config"


def frame(buttons=0, x=REST, y=REST, start=0xFF, end=0xFE):
    return bytes([start, 0, buttons]) + struct.pack(">HH", x, y) + bytes([end])


class StickPort:
    """One serial port: a pseudo-terminal whose far side the test writes."""

    def __init__(self, path):
        self.path = path
        self.master, self.slave = os.openpty()
        if os.path.lexists(path):
            os.unlink(path)
        os.symlink(os.ttyname(self.slave), path)
        self.name = os.path.basename(path)

    def setups(self):
        record = "%s/serial/%s.setup" % (HOST_STATE, self.name)
        return read(record).splitlines() if os.path.exists(record) else []

    def taken(self):
        """How many bytes the daemon has read from the port so far."""
        record = "%s/serial/%s.reads" % (HOST_STATE, self.name)
        data = read(record, "rb") if os.path.exists(record) else b""
        return struct.unpack("<QQ", data)[1] if len(data) >= 16 else 0

    def reads(self):
        """How many reads the daemon has made from the port so far."""
        record = "%s/serial/%s.reads" % (HOST_STATE, self.name)
        data = read(record, "rb") if os.path.exists(record) else b""
        return struct.unpack("<QQ", data)[0] if len(data) >= 16 else 0

    def write(self, data, timeout=3.0):
        """Writes the bytes in one go and waits until the daemon read them."""
        before = self.taken()
        os.write(self.master, data)
        assert wait_for(lambda: self.taken() >= before + len(data), timeout, 0.002), \
            "the daemon did not read %s" % self.path

    def send(self, *frames):
        """Frames one read each."""
        for f in frames:
            self.write(f)

    def close(self):
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass
        if os.path.islink(self.path):
            os.unlink(self.path)


class Pad:
    """The virtual pad as the host uinput form recorded it."""

    def __init__(self, device):
        self.device = device
        self.seen = 0

    @staticmethod
    def find(name="ORVANI Player1"):
        for setup in glob.glob(HOST_STATE + "/uinput/*.setup"):
            if "name %s\n" % name in read(setup):
                return Pad(os.path.basename(setup)[:-len(".setup")])
        return None

    def setup(self):
        return read("%s/uinput/%s.setup" % (HOST_STATE, self.device)).splitlines()

    def all_events(self):
        path = "%s/uinput/%s.events" % (HOST_STATE, self.device)
        # A mapped file: the text ends at its first NUL byte.
        lines = read(path, "rb").split(b"\0", 1)[0].decode().splitlines() if os.path.exists(path) else []
        return [tuple(int(v) for v in line.split()) for line in lines]

    def events(self, with_syn=False):
        """Events recorded since the last call."""
        events = self.all_events()
        new, self.seen = events[self.seen:], len(events)
        return new if with_syn else [e for e in new if e[0] != EV_SYN]

    def wait(self, count, timeout=3.0):
        """The next count events (reports left out), waiting for them."""
        got = []
        deadline = time.monotonic() + timeout
        while len(got) < count and time.monotonic() < deadline:
            got += self.events()
            if len(got) < count:
                time.sleep(0.005)
        return got


class Inputd:
    """The daemon with both ports; calibration files are written first."""

    def __init__(self, left_cal=None, right_cal=None, ports=True):
        require_sandbox()
        for path, text in ((LEFT_CAL, left_cal), (RIGHT_CAL, right_cal)):
            if text is not None:
                write(path, text)
        self.right = StickPort(RIGHT_PORT) if ports else None
        self.left = StickPort(LEFT_PORT) if ports else None
        self.daemon = Daemon([program("orvani_inputd")])
        try:
            assert wait_for(lambda: Pad.find() is not None), self.output()
            self.pad = Pad.find()
            if ports:
                assert wait_for(lambda: self.right.setups() and self.left.setups()), self.output()
            # The loop's first pass reports the switch; start after it.
            assert wait_for(lambda: any(e[0] == EV_SW for e in self.pad.all_events())), self.output()
            self.pad.events()
        except BaseException:
            self.stop()
            raise

    def output(self):
        return self.daemon.output()

    def wait_output(self, text, count=1, timeout=3.0):
        return wait_for(lambda: self.output().count(text) >= count, timeout)

    def alive(self):
        return self.daemon.proc.poll() is None

    def stop(self):
        out = self.daemon.stop()
        for port in (self.right, self.left):
            if port:
                port.close()
        return out

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def reset_between_tests():
    """Each test of a script starts from the same files and devices."""
    for path in ("/tmp/orvani_inputd", HOST_STATE + "/uinput", HOST_STATE + "/serial", HOST_STATE + "/evdev"):
        shutil.rmtree(path, ignore_errors=True)
    for path in ("/tmp/system_suspend", "/tmp/stay_alive", "/var/orvani_inputd/rotate_270", LEFT_CAL, RIGHT_CAL,
                 HOST_STATE + "/disp.log", HOST_STATE + "/disp_brightness"):
        if os.path.lexists(path):
            os.unlink(path)
    for name in os.listdir("/dev/input"):
        os.unlink(os.path.join("/dev/input", name))
    write("/sys/class/gpio/gpio243/value", "0\n")
    os.makedirs("/tmp/orvani_inputd", exist_ok=True)
