"""Helpers for Python tests that drive the real programs inside the sandbox.

Every test script runs inside tools/sandbox/run with a fresh root, so the
absolute device paths (/mnt, /tmp, /sys, /dev/input ...) are the test's own.
"""
import json
import os
import struct
import subprocess
import sys
import time

BUILD_DIR = os.environ.get("ORVANI_BUILD_DIR", "")
SOURCE_DIR = os.environ.get("ORVANI_SOURCE_DIR", "")
HOST_STATE = "/var/lib/orvani-host"
SLOT_FILE = "/dev/shm/varcell_slots"


def require_sandbox():
    if not os.environ.get("ORVANI_SANDBOX") or not os.path.exists("/fakes/calls.jsonl"):
        sys.exit("run this test through tools/sandbox/run (or ctest)")


def program(name):
    """Path of a built program, found in the build tree."""
    for sub in ("", name, "deskui", "keywatchd", "osdd", "inputd", "melodyd", "tools"):
        path = os.path.join(BUILD_DIR, sub, name)
        if os.access(path, os.X_OK) and os.path.isfile(path):
            return path
    raise FileNotFoundError(name)


def read(path, mode="r"):
    with open(path, mode) as f:
        return f.read()


def write(path, content, mode="w"):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, mode) as f:
        f.write(content)


def small_file_system(path):
    """The size in bytes of the memory file system the sandbox mounted at
    path (tools/sandbox/run --small-fs PATH=BYTES, SANDBOX_OPTIONS of
    orvani_add_pytest); fails the test when there is none, as a folder of
    the host's large disk would let a test of a full one pass unseen."""
    with open("/proc/self/mountinfo") as f:
        for line in f:
            fields = line.split()
            rest = fields[fields.index("-") + 1:]
            if fields[4] == path and rest[0] == "tmpfs":
                st = os.statvfs(path)
                return st.f_blocks * st.f_frsize
    raise AssertionError("no small file system at %s: run with tools/sandbox/run --small-fs %s=BYTES"
                         % (path, path))


def empty_folder(path):
    """Removes what a folder holds, not the folder (it may be a mount)."""
    for name in os.listdir(path) if os.path.isdir(path) else []:
        subprocess.run(["rm", "-rf", "--", os.path.join(path, name)], check=True)


def fake_calls(prog=None):
    """Recorded calls of the stand-ins: a list of argument lists."""
    calls = []
    with open("/fakes/calls.jsonl", encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            rec = json.loads(line)
            if prog is None or rec["prog"] == prog:
                calls.append(rec["args"] if prog else [rec["prog"]] + rec["args"])
    return calls


def clear_fake_calls():
    write("/fakes/calls.jsonl", "")


def set_fake_output(prog, text):
    write("/fakes/stdout/" + prog, text)


def set_fake_handler(prog, script):
    """Runs this shell script (after recording) whenever the stand-in runs."""
    path = "/fakes/handlers/" + prog
    write(path, "#!/bin/sh\n" + script)
    os.chmod(path, 0o755)


def install_fake_at(path):
    """A recording stand-in at an absolute path, recorded under its base name."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.lexists(path):
        os.unlink(path)
    os.symlink(os.path.join(SOURCE_DIR, "tools/sandbox/fake"), path)


def slots():
    """The twenty shared setting slots."""
    data = read(SLOT_FILE, "rb") if os.path.exists(SLOT_FILE) else b""
    data = data.ljust(80, b"\0")
    return list(struct.unpack("<20i", data[:80]))


def set_slot(index, value):
    values = slots()
    values[index] = value
    with open(SLOT_FILE, "wb") as f:
        f.write(struct.pack("<20i", *values))


def disp_requests():
    path = HOST_STATE + "/disp.log"
    return read(path).splitlines() if os.path.exists(path) else []


def mixer_values(card, control):
    return [int(v) for v in read(f"{HOST_STATE}/alsa/card{card}/ctl{control}").split()]


def wait_for(condition, timeout=5.0, interval=0.02):
    """Polls condition() until it is true; returns its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(interval)


class Daemon:
    """A program started in the background, its output kept in a log file,
    stopped (and reaped) on close."""

    count = 0

    def __init__(self, args, **kwargs):
        Daemon.count += 1
        self.log_path = "/fakes/daemon-%d-%s.log" % (Daemon.count, os.path.basename(args[0]))
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT, **kwargs)

    def output(self):
        return read(self.log_path, "rb").decode(errors="replace")

    def stop(self, timeout=5.0):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()
        return self.output()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
