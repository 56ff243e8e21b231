"""The app store's outside world for tests and the demo: a test certificate
authority the sandbox trusts, a store tree (the index archive and real zip
packages, some of them broken or hostile on purpose) and a small HTTP and
HTTPS server of ours on the sandbox's own loopback.

    world = StoreWorld("/tmp/store-world")      # CA, certificate, tree
    world.serve()                               # both servers on threads
    world.https_address  -> "127.0.0.1:PORT"    # what storeurls.json names
    world.slow("slowpkg", bytes_per_second=20000)

Run as a program it serves a tree until killed (the demo), on the given
ports (0: any free one), and writes the addresses into PORTFILE:
    store_world.py serve FOLDER PORTFILE [HTTPS_PORT [HTTP_PORT]]
"""
import http.server
import io
import json
import os
import shutil
import socketserver
import ssl
import stat
import struct
import subprocess
import sys
import threading
import time
import zipfile
import zlib

TRUSTED_BUNDLE = "/etc/ssl/certs/ca-certificates.crt"

# The packages of the fixture: name -> (category, label, description, kind).
# kind: "app" a working app; "corrupt" a zip whose data is damaged (unzip
# fails on it); "escape" entries that try to leave the app's folder;
# "symlink" a link pointing out; "absolute" an absolute entry path;
# "big" a large app for the slow download; "unipath" an entry whose Unicode
# path extra field names another app's folder; "liar" an entry that unpacks
# to far more than its headers declare; "bomb" entries that declare more
# than any app needs; "fat" an archive far larger than the index says.
# Two more for tests of a full file system, built by add_space_packages:
# "roomy" a small archive of an honest 36 MiB of zeros, "heavy" an archive
# of 30 MiB that does not compress.
PACKAGES = [
    ("hello", "tools", "Hello", "A small app that writes a greeting file when it runs. " * 2, "app"),
    ("notes", "tools", "Notes", "Take notes.", "app"),
    ("broken", "tools", "Broken", "A damaged archive.", "corrupt"),
    ("sneaky", "games", "Sneaky", "Tries to write outside its folder.", "escape"),
    ("linky", "games", "Linky", "Carries a symbolic link to /etc.", "symlink"),
    ("rooted", "games", "Rooted", "Carries an absolute path.", "absolute"),
    ("bigapp", "games", "Big App", "A large app, for a slow link.", "big"),
    ("unipath", "games", "Unipath", "Its extra field names another app's folder.", "unipath"),
    ("liar", "games", "Liar", "Unpacks to more than it declares.", "liar"),
    ("bomb", "games", "Bomb", "Declares more than any app needs.", "bomb"),
    ("fat", "games", "Fat", "Far larger than the index says.", "fat"),
]
# What the index says of a package's size when it is not the archive's own.
DECLARED_SIZES = {"fat": 1000}
CATEGORIES = [("tools", "Tools", "Useful little programs"), ("games", "Games", "Things to play")]
SPACE_PACKAGES = [
    ("roomy", "space", "Roomy", "Unpacks to 36 MiB.", "roomy"),
    ("heavy", "space", "Heavy", "A 30 MiB archive.", "heavy"),
]
SPACE_CATEGORY = ("space", "Space", "Packages that need room")


def png(width, height, rgb):
    """A plain PNG of one colour."""
    raw = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def png_claiming(width, height):
    """A small PNG whose header claims a picture of width x height."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"\0" * 100000)) + chunk(b"IEND", b""))


def app_files(name, label):
    launch = "#!/bin/sh\necho \"hello from %s\" > /tmp/store-app-%s.ran\n" % (name, name)
    config = {"label": label, "launch": "launch.sh", "package": name, "icontop": "icon.png", "icon": "icon.png",
              "description": "Installed from the store"}
    return {"config.json": json.dumps(config), "launch.sh": launch, "icon.png": png(64, 64, (40, 160, 220))}


def write_zip(path, entries):
    """entries: (name, bytes, unix mode or None)."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data, mode in entries:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = ((mode if mode is not None else 0o100644) & 0xffff) << 16
            archive.writestr(info, data)


def unicode_path_field(header_name, path):
    """The Unicode path extra field (0x7075) unzip writes an entry under."""
    body = b"\x01" + struct.pack("<I", zlib.crc32(header_name.encode())) + path.encode()
    return struct.pack("<HH", 0x7075, len(body)) + body


def declare_size(path, entry, size):
    """Makes the local and central headers of entry claim size bytes."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    name = entry.encode()
    for signature, name_at, size_at, head in ((b"PK\x03\x04", 26, 22, 30), (b"PK\x01\x02", 28, 24, 46)):
        at = data.find(signature)
        while at >= 0:
            length = struct.unpack_from("<H", data, at + name_at)[0]
            if data[at + head:at + head + length] == name:
                struct.pack_into("<I", data, at + size_at, size)
            at = data.find(signature, at + 4)
    with open(path, "wb") as f:
        f.write(data)


def package_zip(path, name, label, kind):
    files = app_files(name, label)
    entries = [(name + "/" + f, data if isinstance(data, bytes) else data.encode(), 0o100755 if f.endswith(".sh")
                else None) for f, data in files.items()]
    if kind == "escape":
        entries.append((name + "/../hello/launch.sh", b"#!/bin/sh\necho pwned\n", 0o100755))
    elif kind == "symlink":
        entries.append((name + "/etc", b"/etc", 0o120777))
    elif kind == "absolute":
        entries.append(("/tmp/rooted-was-here", b"x", None))
    elif kind == "big":
        entries.append((name + "/data.bin", os.urandom(600 * 1024), None))
    elif kind in ("liar", "bomb"):
        entries.append((name + "/data.bin", bytes(50 << 20), None))
    elif kind == "fat":
        entries.append((name + "/data.bin", os.urandom(3 << 20), None))
    elif kind == "roomy":
        entries.append((name + "/data.bin", bytes(36 << 20), None))
    elif kind == "heavy":
        entries.append((name + "/data.bin", os.urandom(30 << 20), None))
    write_zip(path, entries)
    if kind == "unipath":
        # Listed inside its own folder, written by unzip into another app's.
        inner = name + "/a.txt"
        with zipfile.ZipFile(path, "a") as archive:
            info = zipfile.ZipInfo(inner, date_time=(2026, 1, 1, 0, 0, 0))
            info.extra = unicode_path_field(inner, "hello/launch.sh")
            archive.writestr(info, b"#!/bin/sh\necho pwned\n")
    elif kind == "liar":
        declare_size(path, name + "/data.bin", 1000)
    elif kind == "bomb":
        declare_size(path, name + "/data.bin", 0xf0000000)
    if kind == "corrupt":
        # The central directory stays whole (the entry names pass), the
        # compressed data does not: unzip fails its check.
        with open(path, "r+b") as f:
            f.seek(60)
            f.write(b"\xff" * 40)


class StoreWorld:
    def __init__(self, folder, digests=True):
        self.folder = folder
        self.tree = os.path.join(folder, "tree")
        self.digests = digests
        self.servers = []
        self.slow_packages = {}
        self.stalled = set()    # names answered with nothing, for a while
        self.redirects = {}     # name -> the URL it is redirected to
        self.requests = []
        self.make_authority()
        self.build_tree()

    # ---- the certificate authority -------------------------------------
    def make_authority(self):
        """A test CA and the server's certificate for 127.0.0.1 and localhost;
        the CA joins the sandbox's trusted bundle."""
        os.makedirs(self.folder, exist_ok=True)
        ca_key, ca_cert = self.path("ca.key"), self.path("ca.pem")
        self.key, self.cert = self.path("server.key"), self.path("server.pem")
        if not os.path.exists(self.cert):
            run = lambda *args: subprocess.run(args, check=True, capture_output=True)  # noqa: E731
            run("openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                "-keyout", ca_key, "-out", ca_cert, "-days", "30", "-subj", "/CN=Orvani test store CA",
                "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign")
            run("openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                "-keyout", self.key, "-out", self.path("server.csr"), "-subj", "/CN=127.0.0.1")
            with open(self.path("ext.cnf"), "w") as f:
                f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n")
            run("openssl", "x509", "-req", "-in", self.path("server.csr"), "-CA", ca_cert, "-CAkey", ca_key,
                "-CAcreateserial", "-out", self.cert, "-days", "30", "-extfile", self.path("ext.cnf"))
        # A server whose certificate no authority of the bundle signed.
        self.untrusted_key, self.untrusted_cert = self.path("untrusted.key"), self.path("untrusted.pem")
        if not os.path.exists(self.untrusted_cert):
            subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                            "-nodes", "-keyout", self.untrusted_key, "-out", self.untrusted_cert, "-days", "30",
                            "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                           check=True, capture_output=True)
        with open(ca_cert) as f:
            authority = f.read()
        with open(TRUSTED_BUNDLE) as f:
            trusted = f.read()
        if authority not in trusted:
            with open(TRUSTED_BUNDLE, "a") as f:
                f.write("\n" + authority)

    def path(self, name):
        return os.path.join(self.folder, name)

    # ---- the store tree --------------------------------------------------
    def build_tree(self):
        store = os.path.join(self.tree, "store")
        shutil.rmtree(self.tree, ignore_errors=True)
        os.makedirs(os.path.join(store, "packages"))
        for name, _category, label, _description, kind in PACKAGES:
            package_zip(os.path.join(store, "packages", name + ".zip"), name, label, kind)
        self.write_index()

    def add_space_packages(self):
        """The packages of SPACE_PACKAGES in a third category."""
        for name, _category, label, _description, kind in SPACE_PACKAGES:
            package_zip(self.package_path(name), name, label, kind)
        self.write_space_index()

    def write_space_index(self, icons=None):
        self.write_index(packages=PACKAGES + SPACE_PACKAGES, categories=CATEGORIES + [SPACE_CATEGORY], icons=icons)

    def package_path(self, name):
        return os.path.join(self.tree, "store", "packages", name + ".zip")

    def write_index(self, packages=None, categories=None, icons=None):
        """icons: name -> the bytes of that category's or package's icon."""
        icons = icons or {}
        packages = PACKAGES if packages is None else packages
        categories = CATEGORIES if categories is None else categories
        index = {"count": len(categories), "package": "orvani-test-store", "cache": ".cache", "label": "Test store",
                 "description": "The local store", "version": "1", "date": "2026-12-26",
                 "list": [{"package": c, "label": label, "description": d, "version": "1", "date": "2026-12-26",
                           "category": c} for c, label, d in categories]}
        entries = [(".cache/index.json", json.dumps(index).encode(), None)]
        for c, label, d in categories:
            items = []
            for name, category, plabel, description, _kind in packages:
                if category != c:
                    continue
                item = {"package": name, "label": plabel, "description": description, "version": "1.0",
                        "date": "2026-12-26", "category": c,
                        "size": DECLARED_SIZES.get(name, os.path.getsize(self.package_path(name)))}
                if self.digests:
                    item["sha256"] = self.digest(name)
                items.append(item)
            category_file = {"package": c, "label": label, "description": d, "version": "1", "date": "2026-12-26",
                             "category": c, "count": len(items), "list": items}
            entries.append((".cache/%s.json" % c, json.dumps(category_file).encode(), None))
            entries.append((".cache/icons/%s.png" % c, icons.get(c, png(40, 40, (230, 140, 40))), None))
        for name, *_ in packages:
            entries.append((".cache/icons/%s.png" % name, icons.get(name, png(80, 80, (60, 200, 120))), None))
        write_zip(os.path.join(self.tree, "store", "cache.zip"), entries)

    def digest(self, name):
        import hashlib
        with open(self.package_path(name), "rb") as f:
            return hashlib.sha256(f.read()).hexdigest()

    def replace_package(self, name, data):
        """The server now sends other bytes than the index's digest names."""
        with open(self.package_path(name), "wb") as f:
            f.write(data)

    def slow(self, name, bytes_per_second):
        self.slow_packages[name + ".zip"] = bytes_per_second

    def stall(self, file_name):
        """The server takes the request for file_name and answers nothing (for
        a minute at most, or until unstall)."""
        self.stalled.add(file_name)

    def unstall(self):
        self.stalled.clear()

    def redirect(self, file_name, url):
        self.redirects[file_name] = url

    # ---- the servers -----------------------------------------------------
    def serve(self, https_port=0, http_port=0):
        handler = self.handler()
        plain = ThreadingServer(("127.0.0.1", http_port), handler)
        secure = ThreadingServer(("127.0.0.1", https_port), handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.cert, self.key)
        secure.socket = context.wrap_socket(secure.socket, server_side=True)
        untrusted = ThreadingServer(("127.0.0.1", 0), handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.untrusted_cert, self.untrusted_key)
        untrusted.socket = context.wrap_socket(untrusted.socket, server_side=True)
        self.untrusted_address = "127.0.0.1:%d" % untrusted.server_address[1]
        for server in (plain, secure, untrusted):
            threading.Thread(target=server.serve_forever, daemon=True).start()
            self.servers.append(server)
        self.http_address = "http://127.0.0.1:%d" % plain.server_address[1]
        self.https_address = "127.0.0.1:%d" % secure.server_address[1]
        return self

    def stop(self):
        for server in self.servers:
            server.shutdown()
            server.server_close()
        self.servers = []

    def handler(self):
        world = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=world.tree, **kwargs)

            def log_message(self, *args):
                pass

            def do_GET(self):
                world.requests.append(self.path)
                name = os.path.basename(self.path)
                if name in world.stalled:
                    deadline = time.monotonic() + 60
                    while name in world.stalled and world.servers and time.monotonic() < deadline:
                        time.sleep(0.05)
                    return
                if name in world.redirects:
                    self.send_response(302)
                    self.send_header("Location", world.redirects[name])
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                rate = world.slow_packages.get(name)
                if rate is None:
                    # A client that gives up midway (its disk full) is no
                    # fault of the server's.
                    try:
                        return super().do_GET()
                    except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                        return None
                path = os.path.join(world.tree, self.path.lstrip("/"))
                with open(path, "rb") as f:
                    data = f.read()
                self.send_response(200)
                self.send_header("Content-Type", "application/zip")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                step = max(1, rate // 10)
                try:
                    for at in range(0, len(data), step):
                        self.wfile.write(data[at:at + step])
                        self.wfile.flush()
                        time.sleep(0.1)
                except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                    pass

        return Handler


class ThreadingServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main(argv):
    if not 4 <= len(argv) <= 6 or argv[1] != "serve":
        sys.stderr.write(__doc__)
        return 64
    ports = [int(p) for p in argv[4:]] + [0, 0]
    world = StoreWorld(argv[2]).serve(ports[0], ports[1])
    with open(argv[3] + ".tmp", "w") as f:
        json.dump({"https": world.https_address, "http": world.http_address}, f)
    os.rename(argv[3] + ".tmp", argv[3])
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
