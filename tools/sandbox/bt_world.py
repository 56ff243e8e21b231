#!/usr/bin/python3
"""The stand-in Bluetooth manager daemon of the sandbox and its scripted
world of devices, kept in /fakes/bt/world.json.

The daemon (run it as tools/sandbox/bt-manager; the process is named
orvani_btmanager, as the menu looks for it) reads the menu's NUL-terminated
requests from /tmp/bluetooth_request, records each in /fakes/bt/requests.jsonl
and answers on /tmp/bluetooth_result as the real one would: "power on",
"scan on"/"scan off" (the devices in range as "scan" results, again whenever
the world changes while scanning), "switchoff", "getdevs" (the paired
devices), "connect ADDR" (pairing that succeeds, fails, or never answers, as
the device's "pair" says), "remove ADDR", "info ADDR", "stop". How results
are written follows the world's "delivery": "whole" (one write each),
"batch" (all results of a round in one write) or "split" (each result in two
writes).

Tests import this module (tools/sandbox on sys.path) and use World().
"""
import json
import os
import select
import sys
import time

from world_file import WorldFile

BT_DIR = "/fakes/bt"
_WORLD = WorldFile(BT_DIR)
WORLD_FILE = _WORLD.path
REQUESTS = BT_DIR + "/requests.jsonl"


def use_folder(folder):
    """The world kept in folder instead of /fakes/bt (a kept sandbox root
    scripted from outside it)."""
    global BT_DIR, _WORLD, WORLD_FILE, REQUESTS
    BT_DIR = folder
    _WORLD = WorldFile(folder)
    WORLD_FILE = _WORLD.path
    REQUESTS = folder + "/requests.jsonl"
REQUEST_FIFO = "/tmp/bluetooth_request"
RESULT_FIFO = "/tmp/bluetooth_result"
READY = "/tmp/bluetooth_ready"


def locked_world(write=True):
    return _WORLD.locked(write)


class World:
    """Devices in range and paired, and how the daemon answers."""

    def __init__(self, fresh=True, delivery="whole"):
        if fresh or not _WORLD.exists():
            _WORLD.create({"devices": {}, "order": [], "delivery": delivery, "scan_error": False,
                           "powered": False, "scanning": False, "generation": 0})

    def add_device(self, address, name, icon="audio-headphones", rssi="-60", theclass="0x240404",
                   paired=False, connected=False, pair="ok", in_range=True, remove_answer="addr"):
        """pair: "ok", "fail" or "silent" (no answer at all); remove_answer:
        "addr" (the result names the device) or "bare" (a remove result
        without "addr")."""
        with locked_world() as world:
            world["devices"][address] = {"name": name, "icon": icon, "rssi": rssi, "theclass": theclass,
                                         "paired": paired, "connected": connected, "pair": pair,
                                         "in_range": in_range, "remove_answer": remove_answer}
            if paired:
                world["order"].append(address)
            world["generation"] += 1

    def set_device(self, address, **changes):
        with locked_world() as world:
            world["devices"][address].update(changes)
            world["generation"] += 1

    def set(self, **settings):
        with locked_world() as world:
            world.update(settings)
            world["generation"] += 1

    def state(self):
        with locked_world(write=False) as world:
            return world


def requests():
    """The requests the daemon read, in order."""
    if not os.path.exists(REQUESTS):
        return []
    with open(REQUESTS, encoding="utf-8", errors="surrogateescape") as f:
        return [json.loads(line)["request"] for line in f if line.strip()]


# --- the daemon ------------------------------------------------------------------

def device_result(func, address, device, with_connected=False, **extra):
    result = {"func": func, "addr": address, "icon": device["icon"], "name": device["name"],
              "rssi": device["rssi"], "theclass": device["theclass"]}
    if with_connected:
        result["connected"] = 1 if device["connected"] else 0
    result.update(extra)
    return result


def answer(world, request):
    """The results of one request, and whether the world changed."""
    verb, _, address = request.partition(" ")
    devices = world["devices"]
    if request == "power on":
        world["powered"] = True
        return []
    if request == "scan on":
        world["scanning"] = True
        return scan_results(world)
    if request == "scan off":
        world["scanning"] = False
        return []
    if request == "switchoff":
        world["powered"] = False
        world["scanning"] = False
        for d in devices.values():
            d["connected"] = False
        return []
    if request == "getdevs":
        paired = [a for a in world["order"] if a in devices]
        everyone = bool(paired) and all(devices[a]["connected"] for a in paired)
        return [{"func": "getdevs", "connected": 1 if everyone else 0,
                 "devices": [device_result("getdevs", a, devices[a]) for a in paired]}]
    if verb == "connect" and address in devices:
        device = devices[address]
        if device["pair"] == "silent":
            return []
        if device["pair"] == "fail" or not device["in_range"]:
            return [dict(device_result("connect", address, device), connected=0)]
        device["paired"] = device["connected"] = True
        world["order"] = [address] + [a for a in world["order"] if a != address]
        return [device_result("connect", address, device, with_connected=True)]
    if verb == "remove" and address in devices:
        devices[address]["paired"] = devices[address]["connected"] = False
        world["order"] = [a for a in world["order"] if a != address]
        if devices[address].get("remove_answer") == "bare":
            return [{"func": "remove"}]
        return [{"func": "remove", "addr": address}]
    if verb == "info" and address in devices:
        return [device_result("info", address, devices[address], with_connected=True)]
    return []


def scan_results(world):
    if world.get("scan_error"):
        return [{"func": "scan", "error": "the controller is busy"}]
    return [device_result("scan", a, d) for a, d in world["devices"].items() if d["in_range"]]


def deliver(fd, results, delivery):
    texts = [json.dumps(r).encode() for r in results]
    if not texts:
        return
    if delivery == "batch":
        os.write(fd, b"".join(texts))
        return
    for text in texts:
        if delivery == "split":
            half = len(text) // 2
            os.write(fd, text[:half])
            time.sleep(0.02)
            os.write(fd, text[half:])
        else:
            os.write(fd, text)
        time.sleep(0.01)


def serve():
    for fifo in (REQUEST_FIFO, RESULT_FIFO):
        if not os.path.exists(fifo):
            os.mkfifo(fifo, 0o666)
    requests_fd = os.open(REQUEST_FIFO, os.O_RDWR)
    results_fd = os.open(RESULT_FIFO, os.O_RDWR)
    pending = b""
    seen_generation = None
    while True:
        ready, _, _ = select.select([requests_fd], [], [], 0.2)
        round_results = []
        delivery = "whole"
        if ready:
            pending += os.read(requests_fd, 4096)
            *complete, pending = pending.split(b"\0")
            with locked_world() as world:
                for raw in complete:
                    request = raw.decode("utf-8", "surrogateescape")
                    with open(REQUESTS, "a", encoding="utf-8", errors="surrogateescape") as log:
                        log.write(json.dumps({"request": request}, ensure_ascii=False) + "\n")
                    round_results += answer(world, request)
                delivery = world["delivery"]
                seen_generation = world["generation"]
        else:
            with locked_world(write=False) as world:
                if world["scanning"] and seen_generation is not None and world["generation"] != seen_generation:
                    round_results = scan_results(world)
                seen_generation = world["generation"]
                delivery = world["delivery"]
        deliver(results_fd, round_results, delivery)


def main():
    if "--ready" in sys.argv:
        open(READY, "a").close()
    if not os.path.exists(WORLD_FILE):
        World()
    serve()


if __name__ == "__main__":
    main()
