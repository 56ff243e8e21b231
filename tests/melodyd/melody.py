"""Helpers for the music server's tests: frames, a client, the server
started in the sandbox, its system log, and a stand-in player."""
import json
import os
import socket
import stat
import struct
import subprocess
import threading
import time

from orvani_sandbox import Daemon, install_fake_at, program, set_fake_handler, wait_for, write

MAGIC = 0xABCDEDCB
ADDRESS = "\0musicservice"
QUIT_FLAG = "/tmp/melodyd_quit"
FIFO = "/tmp/orvani_music/cmd"
STATUS = "/tmp/orvani_music/status"
PLAYER = "/usr/orvani/bin/mplayer"
PLAYER_EVENTS = "/fakes/player_events.jsonl"
MUSIC = "/mnt/SDCARD/Music"
HERE = os.path.dirname(os.path.abspath(__file__))


def frame(text, magic=MAGIC, length=None):
    data = text.encode() if isinstance(text, str) else text
    if length is None:
        length = len(data)
    return struct.pack("<Ii", magic, length) + data


def request_text(obj):
    return json.dumps(obj) if not isinstance(obj, str) else obj


class Connection:
    def __init__(self, timeout=2.0):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(timeout)
        self.sock.connect(ADDRESS)
        self.buffer = b""

    def send(self, data):
        self.sock.sendall(data)

    def send_request(self, obj):
        self.send(frame(request_text(obj)))

    def _fill(self, size, timeout):
        deadline = time.monotonic() + timeout
        while len(self.buffer) < size:
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            self.sock.settimeout(left)
            try:
                chunk = self.sock.recv(65536)
            except socket.timeout:
                return False
            except ConnectionResetError:
                chunk = b""
            if not chunk:
                raise EOFError("server closed the connection")
            self.buffer += chunk
        return True

    def reply(self, timeout=2.0):
        """The next reply frame as an object, or None when none comes in time."""
        if not self._fill(8, timeout):
            return None
        magic, length = struct.unpack("<Ii", self.buffer[:8])
        assert magic == MAGIC, hex(magic)
        assert 1 <= length <= 4096, length
        if not self._fill(8 + length, timeout):
            raise AssertionError("reply frame cut short")
        text = self.buffer[8:8 + length]
        self.buffer = self.buffer[8 + length:]
        # Strictly: a client refuses a reply that is not UTF-8 (surrogates included).
        return json.loads(text.decode("utf-8"))

    def closed_by_server(self, timeout=2.0):
        """True when the server closes the connection without a reply."""
        try:
            self._fill(1, timeout)
        except EOFError:
            return True
        return False

    def close(self):
        self.sock.close()


def ask(obj, timeout=2.0):
    """One request on a new connection; its reply or None."""
    c = Connection()
    try:
        c.send_request(obj)
        return c.reply(timeout)
    finally:
        c.close()


def tell(obj):
    """A request without a reply; waits until the server has handled it,
    which the answer to a second request on the same connection shows."""
    c = Connection()
    try:
        c.send_request(obj)
        c.send_request({"cmd": "get_play_mode"})
        assert c.reply() is not None, "server did not answer after %r" % (obj,)
    finally:
        c.close()


class SystemLog:
    """Collects what programs send to the system log inside the sandbox."""

    def __init__(self):
        if os.path.exists("/dev/log"):
            os.unlink("/dev/log")
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.sock.bind("/dev/log")
        self.lines = []
        self.lock = threading.Lock()
        threading.Thread(target=self._run, daemon=True).start()

    def _run(self):
        while True:
            data = self.sock.recv(65536).decode(errors="replace")
            # "<15>Mon DD HH:MM:SS melodyd[pid]: text"
            text = data.split("]: ", 1)[1] if "]: " in data else data
            with self.lock:
                self.lines.append(text.rstrip("\n"))

    def all(self):
        with self.lock:
            return list(self.lines)

    def clear(self):
        with self.lock:
            self.lines.clear()

    def has(self, text, timeout=2.0):
        return wait_for(lambda: any(text in line for line in self.all()), timeout)


_syslog = None


def system_log():
    global _syslog
    if _syslog is None:
        _syslog = SystemLog()
    return _syslog


class Server:
    """The real melodyd in the background."""

    def __init__(self, cwd="/", **popen_args):
        system_log()
        if os.path.exists(QUIT_FLAG):
            os.unlink(QUIT_FLAG)
        self.daemon = Daemon([program("melodyd")], cwd=cwd, **popen_args)
        assert wait_for(self._ready), "melodyd did not come up:\n" + self.daemon.output()

    def _ready(self):
        # A connection the kernel queued is not yet one the server took; an
        # answer is.
        try:
            return ask({"cmd": "get_play_mode"}, 1.0) is not None
        except OSError:
            return self.daemon.proc.poll() is not None

    def quit(self, timeout=3.0):
        """Ends the server the way its owner does; its exit status."""
        write(QUIT_FLAG, "")
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            try:
                s.connect(ADDRESS)
            except OSError:
                pass
        try:
            return self.daemon.proc.wait(timeout)
        finally:
            self.daemon.stop()
            os.unlink(QUIT_FLAG)

    def stop(self):
        self.daemon.stop()

    def output(self):
        return self.daemon.output()


def make_songs(folder, names, size=16):
    os.makedirs(folder, exist_ok=True)
    paths = []
    for name in names:
        path = os.path.join(folder, name)
        write(path, "x" * size)
        paths.append(path)
    return paths


class FifoReader:
    """Reads the player FIFO in place of a player."""

    def __init__(self):
        os.makedirs(os.path.dirname(FIFO), exist_ok=True)
        if not os.path.exists(FIFO):
            os.mkfifo(FIFO)
        self.fd = os.open(FIFO, os.O_RDWR | os.O_NONBLOCK)

    def words(self, timeout=0.6):
        """Everything written until the timeout has passed quietly."""
        data = b""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                chunk = os.read(self.fd, 4096)
                data += chunk
            except BlockingIOError:
                time.sleep(0.02)
        return data.decode()

    def close(self):
        os.close(self.fd)


# The stand-in player: records its arguments (the fake does) and what it
# reads from the FIFO, keeps a status file, plays for /fakes/player_seconds
# (forever without that file) or until it is ended.
def install_player():
    install_fake_at(PLAYER)
    set_fake_handler("mplayer", 'exec python3 "%s/fake_player.py" "$@"\n' % HERE)
    write(PLAYER_EVENTS, "")
    if os.path.exists(STATUS):
        os.unlink(STATUS)


def player_events(kind=None):
    events = []
    if os.path.exists(PLAYER_EVENTS):
        with open(PLAYER_EVENTS) as f:
            for line in f:
                if line.strip():
                    e = json.loads(line)
                    if kind is None or e["event"] == kind:
                        events.append(e)
    return events


def player_starts():
    return player_events("start")


def running_players():
    ended = {e["pid"] for e in player_events("end")}
    return [e for e in player_starts() if e["pid"] not in ended]


def end_players():
    for e in running_players():
        try:
            os.kill(e["pid"], 15)
        except ProcessLookupError:
            pass
    wait_for(lambda: not running_players(), 2.0)


def set_player_seconds(seconds):
    path = "/fakes/player_seconds"
    if seconds is None:
        if os.path.exists(path):
            os.unlink(path)
    else:
        write(path, str(seconds))
