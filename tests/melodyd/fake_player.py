"""A stand-in for the outside player: records when it starts and ends and
each word it reads from the command FIFO, and keeps a status file."""
import json
import os
import select
import signal
import sys
import time

EVENTS = "/fakes/player_events.jsonl"
FIFO = "/tmp/orvani_music/cmd"
STATUS = "/tmp/orvani_music/status"


def record(event, **fields):
    fields.update(event=event, pid=os.getpid(), t=time.monotonic())
    with open(EVENTS, "a") as f:
        f.write(json.dumps(fields) + "\n")


def write_status(path, state):
    tmp = STATUS + ".tmp%d" % os.getpid()
    with open(tmp, "w") as f:
        json.dump({"filename": path, "status": state, "duration": 100, "position": 0,
                   "title": "Title", "artist": "Artist"}, f)
    os.rename(tmp, STATUS)


def main():
    args = sys.argv[1:]
    path = args[-1] if args else ""
    record("start", args=args)

    def on_term(*_):
        record("end", reason="term")
        os._exit(0)

    signal.signal(signal.SIGTERM, on_term)
    if not os.path.exists(FIFO):
        try:
            os.mkfifo(FIFO)
        except FileExistsError:
            pass
    fd = os.open(FIFO, os.O_RDWR | os.O_NONBLOCK)
    write_status(path, "playing")
    seconds = None
    try:
        with open("/fakes/player_seconds") as f:
            seconds = float(f.read())
    except OSError:
        pass
    end = time.monotonic() + seconds if seconds is not None else None
    pending = b""
    while end is None or time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], 0.02)
        if not ready:
            continue
        try:
            pending += os.read(fd, 4096)
        except BlockingIOError:
            continue
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            word = line.decode()
            record("word", word=word)
            if word == "pause":
                write_status(path, "paused")
            elif word == "play":
                write_status(path, "playing")
    record("end", reason="done")


main()
