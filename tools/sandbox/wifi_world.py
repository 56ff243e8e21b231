#!/usr/bin/python3
"""The stand-in Wi-Fi world of the sandbox: networks in range, the
supplicant's saved networks and its connection, kept in
/fakes/wifi/world.json, and the stand-ins of the tools the menu runs on it
(wpa_cli, wpa_supplicant, udhcpc, hostapd, udhcpd, ifconfig).

Without a world file every one of those tools is the plain recording fake.
With one, each still records its call in /fakes/calls.jsonl and then:
  wpa_cli         answers status, signal_poll, scan, scan_result(s),
                  list_network(s), add_network, set_network, select_network,
                  enable_network, disable_network, remove_network,
                  save_config, reconnect from the world; fails as the real
                  one does while no wpa_supplicant runs, and for the world's
                  "answer_delay" seconds after one was started
  wpa_supplicant  -B leaves a process named wpa_supplicant running
  udhcpc          leaves a process named udhcpc running; while it runs, a
                  completed connection has the world's address
  hostapd         records its configuration file; -B leaves a process named
                  hostapd running (refuses a file without "ssid=")
  udhcpd          records its configuration file and runs on as udhcpd
  ifconfig        without arguments prints wlan0 (and lo) with the
                  world's hardware address

Tests import this module (tools/sandbox on sys.path) and call World();
the demo and a person use tools/sandbox/wifi-world.

The connection follows the supplicant's rules closely enough for the menu:
select_network picks one saved network and disables the others; a network
connects when it is in range and its saved key fits (the passphrase, or the
raw key derived from it, for a protected network; key_mgmt NONE for an open
one) after "connect_delay" status polls; a wrong key leaves it in
4WAY_HANDSHAKE; a network that leaves range leaves it SCANNING.
"""
import binascii
import fcntl
import hashlib
import importlib.machinery
import importlib.util
import json
import os
import sys
import time

from world_file import WorldFile

WORLD_DIR = "/fakes/wifi"
_WORLD = WorldFile(WORLD_DIR)
WORLD_FILE = _WORLD.path
CONFIG_LOG = WORLD_DIR + "/configs.jsonl"
HERE = os.path.dirname(os.path.realpath(__file__))


def use_folder(folder):
    """The world kept in folder instead of /fakes/wifi (a kept sandbox root
    scripted from outside it)."""
    global WORLD_DIR, _WORLD, WORLD_FILE, CONFIG_LOG
    WORLD_DIR = folder
    _WORLD = WorldFile(folder)
    WORLD_FILE = _WORLD.path
    CONFIG_LOG = folder + "/configs.jsonl"


DEFAULT = {
    "mac": "02:4f:52:56:00:01",
    "ip": "192.168.50.23",
    "connect_delay": 1,
    "networks": [],
    "saved": [],
    "next_id": 0,
    "current": None,
    "polls": 0,
}


# --- the world file -----------------------------------------------------------

def ssid_hex(ssid):
    raw = ssid if isinstance(ssid, bytes) else ssid.encode("utf-8", "surrogateescape")
    return raw.hex()


def ssid_bytes(hexed):
    return bytes.fromhex(hexed)


def locked_world(write=True):
    """The world under its lock; changes are written back when write is set."""
    return _WORLD.locked(write)


def exists():
    return _WORLD.exists()


class World:
    """What tests and the demo script: networks in range, saved networks."""

    def __init__(self, fresh=True, **settings):
        if fresh or not exists():
            world = dict(DEFAULT, networks=[], saved=[])
            world.update(settings)
            _WORLD.create(world)

    def add_network(self, ssid, signal=-55, psk=None, bssid=None, freq=2437, flags=None):
        """A network in range; psk None is an open one. A second access point
        of the same name is a second network with its own BSSID."""
        with locked_world() as world:
            number = len(world["networks"]) + 1
            if flags is None:
                flags = "[WPA2-PSK-CCMP][ESS]" if psk is not None else "[ESS]"
            world["networks"].append({
                "ssid": ssid_hex(ssid), "signal": signal, "psk": psk, "freq": freq, "flags": flags,
                "bssid": bssid or "02:00:00:00:%02x:%02x" % (number >> 8 & 255, number & 255)})

    def remove_network(self, ssid):
        """The network leaves range (every access point of that name)."""
        with locked_world() as world:
            world["networks"] = [n for n in world["networks"] if n["ssid"] != ssid_hex(ssid)]

    def set_signal(self, ssid, signal):
        with locked_world() as world:
            for n in world["networks"]:
                if n["ssid"] == ssid_hex(ssid):
                    n["signal"] = signal

    def save_network(self, ssid, psk=None, number=None, disabled=False):
        """A network the supplicant already knows, as its configuration file
        would bring it; its number is the next one unless given."""
        with locked_world() as world:
            if number is None:
                number = world["next_id"]
            world["next_id"] = max(world["next_id"], number + 1)
            world["saved"].append({"id": number, "ssid": ssid_hex(ssid), "psk": psk, "raw_psk": None,
                                   "key_mgmt": "WPA-PSK" if psk is not None else "NONE", "disabled": disabled})
            world["saved"].sort(key=lambda s: s["id"])

    def connect_now(self, ssid):
        """The supplicant has joined this saved network by itself."""
        with locked_world() as world:
            for s in world["saved"]:
                if s["ssid"] == ssid_hex(ssid):
                    world["current"] = s["id"]
                    world["polls"] = world["connect_delay"]

    def set(self, **settings):
        with locked_world() as world:
            world.update(settings)

    def state(self):
        with locked_world(write=False) as world:
            return world

    def saved(self):
        """The saved networks as (number, SSID bytes, passphrase, raw key, key_mgmt, disabled)."""
        return [(s["id"], ssid_bytes(s["ssid"]), s["psk"], s["raw_psk"], s["key_mgmt"], s["disabled"])
                for s in self.state()["saved"]]

    def connection(self):
        """(wpa_state, SSID bytes or None) as the next status would give them."""
        with locked_world() as world:
            state, saved, _ = connection_state(world, count_poll=False)
            return state, ssid_bytes(saved["ssid"]) if saved else None


# --- what the supplicant would say ---------------------------------------------

def process_runs(name):
    """A process whose program word is name (as the menu's lookup finds it)."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                program = f.read().split(b"\0")[0]
        except OSError:
            continue
        if program == name.encode() or program.endswith(b"/" + name.encode()):
            return True
    return False


def raw_key(passphrase, ssid):
    return hashlib.pbkdf2_hmac("sha1", passphrase.encode(), ssid, 4096, 32).hex()


def key_fits(saved, network):
    if network["psk"] is None:
        return saved["key_mgmt"] == "NONE"
    if saved["key_mgmt"] == "NONE":
        return False
    if saved["psk"] is not None:
        return saved["psk"] == network["psk"]
    if saved["raw_psk"] is not None:
        return saved["raw_psk"].lower() == raw_key(network["psk"], ssid_bytes(network["ssid"]))
    return False


def in_range(world, ssid):
    """The strongest access point of that name in range, or None."""
    found = [n for n in world["networks"] if n["ssid"] == ssid]
    return max(found, key=lambda n: n["signal"]) if found else None


def connection_state(world, count_poll):
    """(wpa_state, saved network, access point) of the current selection."""
    saved = next((s for s in world["saved"] if s["id"] == world["current"]), None)
    if saved is None or saved["disabled"]:
        return ("INACTIVE" if not world["saved"] else "DISCONNECTED"), None, None
    network = in_range(world, saved["ssid"])
    if network is None:
        return "SCANNING", saved, None
    if not key_fits(saved, network):
        return "4WAY_HANDSHAKE", saved, network
    if world["polls"] > 0:
        if count_poll:
            world["polls"] -= 1
        return "ASSOCIATING", saved, network
    return "COMPLETED", saved, network


def escape_ssid(raw):
    """The supplicant's printf_encode of an SSID."""
    out = []
    for byte in raw:
        c = chr(byte)
        if c == '"':
            out.append('\\"')
        elif c == "\\":
            out.append("\\\\")
        elif c == "\033":
            out.append("\\e")
        elif c == "\n":
            out.append("\\n")
        elif c == "\r":
            out.append("\\r")
        elif c == "\t":
            out.append("\\t")
        elif 32 <= byte < 127:
            out.append(c)
        else:
            out.append("\\x%02x" % byte)
    return "".join(out)


def parse_text_operand(value):
    """A set_network value: "quoted text" or hexadecimal bytes; None when neither."""
    if len(value) >= 2 and value.startswith('"') and value.endswith('"'):
        return value[1:-1].encode("utf-8", "surrogateescape")
    try:
        return binascii.unhexlify(value)
    except (binascii.Error, ValueError):
        return None


COMMANDS = ["status", "signal_poll", "scan", "scan_results", "list_networks", "add_network", "set_network",
            "select_network", "enable_network", "disable_network", "remove_network", "save_config", "reconnect",
            "disconnect", "ping"]


def resolve(word):
    """wpa_cli takes a command by its full name or a prefix of only one."""
    if word in COMMANDS:
        return word
    matches = [c for c in COMMANDS if c.startswith(word)]
    return matches[0] if len(matches) == 1 else None


def find_saved(world, number):
    try:
        number = int(number)
    except ValueError:
        return None
    return next((s for s in world["saved"] if s["id"] == number), None)


def wpa_cli(args):
    """Prints what the tool would and returns its exit status."""
    words = list(args)
    options = {}
    while words and words[0] in ("-p", "-i", "-g", "-P", "-G"):
        options[words[0]] = words[1] if len(words) > 1 else ""
        words = words[2:]
    if not words:
        print("interactive mode is not part of the stand-in", file=sys.stderr)
        return 1
    if not process_runs("wpa_supplicant") or not answering():
        print("Failed to connect to non-global ctrl_ifname: %s  error: No such file or directory"
              % options.get("-i", "wlan0"))
        return 255
    command = resolve(words[0])
    operands = words[1:]
    if command is None:
        print("Unknown command '%s'" % words[0])
        return 1
    with locked_world() as world:
        out, rc = answer(world, command, operands)
    sys.stdout.write(out)
    return rc


def answering():
    """False while a supplicant started less than the world's "answer_delay"
    seconds ago has no control socket yet."""
    with locked_world(write=False) as world:
        return time.time() >= world.get("supplicant_started", 0) + world.get("answer_delay", 0)


def answer(world, command, operands):
    if command == "ping":
        return "PONG\n", 0
    if command == "status":
        state, saved, network = connection_state(world, count_poll=True)
        lines = []
        if state == "COMPLETED":
            lines += ["bssid=" + network["bssid"], "freq=%d" % network["freq"],
                      "ssid=" + escape_ssid(ssid_bytes(saved["ssid"])), "id=%d" % saved["id"], "mode=station",
                      "pairwise_cipher=" + ("CCMP" if network["psk"] else "NONE"),
                      "group_cipher=" + ("CCMP" if network["psk"] else "NONE"),
                      "key_mgmt=" + ("WPA2-PSK" if network["psk"] else "NONE")]
        lines.append("wpa_state=" + state)
        if state == "COMPLETED" and process_runs("udhcpc"):
            lines.append("ip_address=" + world["ip"])
        lines += ["address=" + world["mac"], "uuid=5f0c2e1a-0000-4000-8000-024f52560001"]
        return "".join(line + "\n" for line in lines), 0
    if command == "signal_poll":
        state, _, network = connection_state(world, count_poll=False)
        if state != "COMPLETED":
            return "FAIL\n", 0
        return "RSSI=%d\nLINKSPEED=65\nNOISE=9999\nFREQUENCY=%d\n" % (network["signal"], network["freq"]), 0
    if command in ("scan", "reconnect", "save_config"):
        world["saves"] = world.get("saves", 0) + (command == "save_config")
        return "OK\n", 0
    if command == "disconnect":
        world["current"] = None
        return "OK\n", 0
    if command == "scan_results":
        lines = ["bssid / frequency / signal level / flags / ssid"]
        for n in world["networks"]:
            lines.append("%s\t%d\t%d\t%s\t%s" % (n["bssid"], n["freq"], n["signal"], n["flags"],
                                                  escape_ssid(ssid_bytes(n["ssid"]))))
        return "".join(line + "\n" for line in lines), 0
    if command == "list_networks":
        state, current, _ = connection_state(world, count_poll=False)
        lines = ["network id / ssid / bssid / flags"]
        for s in world["saved"]:
            flag = "[DISABLED]" if s["disabled"] else ("[CURRENT]" if current is s and state == "COMPLETED" else "")
            lines.append("%d\t%s\tany\t%s" % (s["id"], escape_ssid(ssid_bytes(s["ssid"])), flag))
        return "".join(line + "\n" for line in lines), 0
    if command == "add_network":
        number = world["next_id"]
        world["next_id"] = number + 1
        world["saved"].append({"id": number, "ssid": "", "psk": None, "raw_psk": None, "key_mgmt": "WPA-PSK",
                               "disabled": True})
        return "%d\n" % number, 0
    if command == "set_network":
        if len(operands) != 3:
            return "FAIL\n", 0
        saved = find_saved(world, operands[0])
        if saved is None:
            return "FAIL\n", 0
        field, value = operands[1], operands[2]
        if field == "ssid":
            raw = parse_text_operand(value)
            if raw is None or not 0 < len(raw) <= 32:
                return "FAIL\n", 0
            saved["ssid"] = raw.hex()
        elif field == "psk":
            if value.startswith('"') and value.endswith('"') and len(value) >= 2:
                text = value[1:-1]
                if not 8 <= len(text) <= 63:
                    return "FAIL\n", 0
                saved["psk"], saved["raw_psk"] = text, None
            elif len(value) == 64 and all(c in "0123456789abcdefABCDEF" for c in value):
                saved["psk"], saved["raw_psk"] = None, value
            else:
                return "FAIL\n", 0
            saved["key_mgmt"] = "WPA-PSK"
        elif field == "key_mgmt":
            saved["key_mgmt"] = value
        else:
            return "FAIL\n", 0
        return "OK\n", 0
    if command in ("select_network", "enable_network", "disable_network", "remove_network"):
        if not operands:
            return "FAIL\n", 0
        saved = find_saved(world, operands[0])
        if saved is None:
            return "FAIL\n", 0
        if command == "select_network":
            for s in world["saved"]:
                s["disabled"] = s is not saved
            world["current"] = saved["id"]
            world["polls"] = world["connect_delay"]
        elif command == "enable_network":
            saved["disabled"] = False
        elif command == "disable_network":
            saved["disabled"] = True
        else:
            world["saved"].remove(saved)
            if world["current"] == saved["id"]:
                world["current"] = None
        return "OK\n", 0
    return "FAIL\n", 0


# --- the daemons ---------------------------------------------------------------

def run_on_as(name):
    """Leaves a process the menu's lookup finds under name, detached."""
    if os.fork() == 0:
        os.setsid()
        devnull = os.open("/dev/null", os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(devnull, fd)
        os.execv("/bin/sleep", [name, "infinity"])


def record_config(prog, path):
    entry = {"prog": prog, "path": path}
    try:
        with open(path, "rb") as f:
            entry["content"] = f.read().decode("utf-8", "surrogateescape")
        entry["mode"] = "%04o" % (os.stat(path).st_mode & 0o7777)
    except OSError as e:
        entry["error"] = e.strerror
    with open(CONFIG_LOG, "a", encoding="utf-8", errors="surrogateescape") as log:
        fcntl.flock(log, fcntl.LOCK_EX)
        log.write(json.dumps(entry, ensure_ascii=False) + "\n")
    return entry


def recorded_configs(prog=None):
    if not os.path.exists(CONFIG_LOG):
        return []
    with open(CONFIG_LOG, encoding="utf-8", errors="surrogateescape") as f:
        entries = [json.loads(line) for line in f if line.strip()]
    return [e for e in entries if prog is None or e["prog"] == prog]


def ifconfig(args):
    if args:
        return 0
    mac = World(fresh=False).state()["mac"].upper()
    ap = process_runs("hostapd")
    sys.stdout.write(
        "lo        Link encap:Local Loopback  \n"
        "          inet addr:127.0.0.1  Mask:255.0.0.0\n"
        "          UP LOOPBACK RUNNING  MTU:65536  Metric:1\n\n"
        "wlan0     Link encap:Ethernet  HWaddr %s  \n" % mac
        + ("          inet addr:192.168.0.18  Bcast:192.168.0.255  Mask:255.255.255.0\n" if ap else "")
        + "          UP BROADCAST RUNNING MULTICAST  MTU:1500  Metric:1\n\n")
    return 0


def standin(name, args):
    """The tool name, called with args, in the world."""
    if name == "wpa_cli":
        return wpa_cli(args)
    if name == "ifconfig":
        return ifconfig(args)
    if name == "wpa_supplicant":
        if "-B" in args:
            with locked_world() as world:
                world["supplicant_started"] = time.time()
            run_on_as("wpa_supplicant")
        return 0
    if name == "udhcpc":
        run_on_as("udhcpc")
        return 0
    if name == "hostapd":
        config = next((a for a in args if not a.startswith("-")), None)
        entry = record_config("hostapd", config) if config else {"error": "no file"}
        if "error" in entry or not any(line.startswith("ssid=") and len(line) > 5
                                       for line in entry["content"].splitlines()):
            print("hostapd: could not read the configuration %s" % config, file=sys.stderr)
            return 1
        if "-B" in args:
            run_on_as("hostapd")
        return 0
    if name == "udhcpd":
        config = next((a for a in args if not a.startswith("-")), None)
        if config:
            record_config("udhcpd", config)
        os.execv("/bin/sleep", ["udhcpd", "infinity"])
    return 0


def main():
    name = os.path.basename(sys.argv[0])
    args = sys.argv[1:]
    loader = importlib.machinery.SourceFileLoader("fake", os.path.join(HERE, "fake"))
    fake = importlib.util.module_from_spec(importlib.util.spec_from_loader("fake", loader))
    loader.exec_module(fake)
    if not exists():
        fake.main(name, args)
    fake.record(name, args)
    fake.run_handler(name, args)
    sys.stdout.flush()
    sys.exit(standin(name, args))


if __name__ == "__main__":
    main()
