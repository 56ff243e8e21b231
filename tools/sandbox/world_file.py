"""The world file of a scripted stand-in (the Wi-Fi world, the Bluetooth
world): one JSON file in a folder of its own that tests, the demo and the
stand-in programs read and change at the same time, so every access holds
the folder's lock and every change replaces the file whole."""
import contextlib
import fcntl
import json
import os


class WorldFile:
    def __init__(self, folder):
        self.folder = folder
        self.path = folder + "/world.json"

    def exists(self):
        return os.path.exists(self.path)

    @contextlib.contextmanager
    def _lock(self):
        os.makedirs(self.folder, exist_ok=True)
        with open(self.folder + "/lock", "a") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            yield

    def _replace(self, world):
        tmp = self.path + ".tmp"
        with open(tmp, "w") as f:
            json.dump(world, f, indent=1)
        os.replace(tmp, self.path)

    def create(self, world):
        """Starts the world anew."""
        with self._lock():
            self._replace(world)

    @contextlib.contextmanager
    def locked(self, write=True):
        """The world under its lock; changes are written back when write is set."""
        with self._lock():
            with open(self.path) as f:
                world = json.load(f)
            yield world
            if write:
                self._replace(world)
