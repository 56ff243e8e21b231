"""melodyd's socket: framing, the peer check, the quit flag, start-up."""
import json
import os
import resource
import socket
import struct
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvani_sandbox import program, require_sandbox, wait_for  # noqa: E402
from melody import (ADDRESS, MAGIC, Connection, Server, ask, frame, make_songs, system_log)  # noqa: E402

MODE_REQUEST = '{"cmd":"get_play_mode"}'


def padded(length):
    """A get_play_mode request of exactly this many bytes."""
    base = '{"cmd":"get_play_mode","pad":""}'
    return base[:-2] + "x" * (length - len(base)) + '"}'


class FramingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server()
        cls.log = system_log()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def test_frames_that_close_the_connection(self):
        cases = [
            ("length 0", struct.pack("<Ii", MAGIC, 0), None),
            ("negative length", struct.pack("<Ii", MAGIC, -5) + b"{}", None),
            ("length 4097", frame(padded(4097)), "readbuffer: len 4097 > 4096"),
            ("big-endian magic", struct.pack(">Ii", MAGIC, len(MODE_REQUEST)) + MODE_REQUEST.encode(),
             "readbuffer: magic cbedcdab != abcdedcb"),
            ("body shorter than its length", frame(MODE_REQUEST, length=len(MODE_REQUEST) + 10),
             "readbuffer: readed %d, n 0" % len(MODE_REQUEST)),
            ("header cut short", frame(MODE_REQUEST)[:5], None),
        ]
        for name, data, logged in cases:
            with self.subTest(name):
                c = Connection()
                c.send(data)
                self.assertTrue(c.closed_by_server(3.0), name)
                c.close()
                if logged:
                    self.assertTrue(self.log.has(logged), self.log.all()[-5:])
        # The server itself goes on.
        self.assertEqual(ask(MODE_REQUEST), {"mode": 0})

    def test_full_length_frame_is_accepted(self):
        text = padded(4096)
        self.assertEqual(len(text), 4096)
        self.assertEqual(ask(text), {"mode": 0})

    def test_two_frames_in_one_write_are_both_answered_in_order(self):
        c = Connection()
        c.send(frame('{"cmd":"get_play_mode"}') + frame('{"cmd":"get_current_list_type"}'))
        self.assertEqual(c.reply(), {"mode": 0})
        self.assertEqual(c.reply(), {"listtype": 0})
        c.close()

    def test_frame_split_over_many_writes(self):
        c = Connection()
        for byte in frame(MODE_REQUEST):
            c.send(bytes([byte]))
            time.sleep(0.005)
        self.assertEqual(c.reply(), {"mode": 0})
        c.close()

    def test_text_that_is_not_a_request_is_ignored(self):
        c = Connection()
        for text in ["not json", "[1,2]", '"get_play_mode"', '{"cmd":7}', '{"cmd":"no_such_command"}',
                     '{"cmd":"Get_Play_Mode"}']:
            c.send(frame(text))
        c.send(frame(MODE_REQUEST))
        # Only the last frame is answered, on the same connection.
        self.assertEqual(c.reply(), {"mode": 0})
        self.assertIsNone(c.reply(0.3))
        c.close()

    def test_member_names_ignore_case(self):
        self.assertEqual(ask('{"CMD":"get_play_mode"}'), {"mode": 0})

    def test_idle_connection_stays_open(self):
        c = Connection()
        time.sleep(1.3)
        c.send(frame(MODE_REQUEST))
        self.assertEqual(c.reply(), {"mode": 0})
        c.close()

    def test_peer_of_another_user_is_refused(self):
        # The system's Python, which any user may run.
        client = "\n".join([
            "import socket, struct",
            "s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)",
            "s.settimeout(3)",
            "s.connect('\\0musicservice')",
            "t = b'{\"cmd\":\"get_play_mode\"}'",
            # The server may close a refused peer before the request is sent.
            "try:",
            "    s.sendall(struct.pack('<Ii', %d, len(t)) + t)" % MAGIC,
            "    r = s.recv(100)",
            "except (ConnectionResetError, BrokenPipeError):",
            "    r = b''",
            "print('answered' if r else 'closed')"])
        for user, expected in [(65534, "closed"), (0, "answered")]:
            with self.subTest(user=user):
                out = subprocess.run(["/usr/bin/python3", "-c", client], user=user, capture_output=True, text=True,
                                     timeout=10)
                self.assertEqual(out.stdout.strip(), expected, out.stderr)

    def test_reply_too_long_for_a_frame_is_refused(self):
        folder = "/mnt/SDCARD/Many"
        make_songs(folder, ["song number %03d.mp3" % i for i in range(60)])
        self.assertEqual(ask({"cmd": "set_play_dir", "path": folder}), {"ret": 0})
        # The connection stays usable after the refusal.
        c = Connection()
        c.send_request({"cmd": "get_dir_file_list"})
        self.assertEqual(c.reply(), {"ret": -1})
        c.send_request(MODE_REQUEST)
        self.assertEqual(c.reply(), {"mode": 0})
        c.close()


class LifecycleTest(unittest.TestCase):
    def test_quit_flag_ends_the_server_at_the_next_connection(self):
        server = Server()
        open("/tmp/melodyd_quit", "w").close()
        try:
            time.sleep(0.3)
            self.assertIsNone(server.daemon.proc.poll())
        finally:
            os.unlink("/tmp/melodyd_quit")
        self.assertEqual(server.quit(), 0)

    def test_quit_flag_closes_open_connections(self):
        server = Server()
        c = Connection()
        open("/tmp/melodyd_quit", "w").close()
        try:
            self.assertTrue(c.closed_by_server(2.0))
        finally:
            os.unlink("/tmp/melodyd_quit")
            c.close()
        self.assertEqual(server.quit(), 0)

    def test_second_server_cannot_bind_and_exits_1(self):
        server = Server()
        try:
            second = subprocess.run([program("melodyd")], capture_output=True, timeout=10)
            self.assertEqual(second.returncode, 1)
            self.assertTrue(system_log().has("socket error."))
            self.assertEqual(ask(MODE_REQUEST), {"mode": 0})
        finally:
            server.stop()

    def test_start_up_makes_the_music_folder(self):
        server = Server()
        try:
            self.assertTrue(os.path.isdir("/tmp/orvani_music"))
        finally:
            server.stop()


def cpu_seconds(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class CrowdTest(unittest.TestCase):
    def test_idle_clients_beyond_the_descriptors_neither_spin_nor_lock_others_out(self):
        def few_descriptors():
            resource.setrlimit(resource.RLIMIT_NOFILE, (64, 64))

        server = Server(preexec_fn=few_descriptors)
        clients = []
        try:
            # As many idle clients as the server takes, and more waiting.
            refused = 0
            while len(clients) < 70 and refused < 10:
                s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                s.setblocking(False)
                try:
                    s.connect(ADDRESS)
                    clients.append(s)
                    refused = 0
                except OSError:
                    s.close()
                    refused += 1
                    time.sleep(0.02)
            self.assertGreater(len(clients), 30)
            time.sleep(0.5)
            pid = server.daemon.proc.pid
            before = cpu_seconds(pid)
            time.sleep(2.0)
            self.assertLess(cpu_seconds(pid) - before, 0.3)
            # The idlest makes room, so a client with something to say gets through.
            answered = False
            deadline = time.monotonic() + 5
            while not answered and time.monotonic() < deadline:
                try:
                    answered = ask(MODE_REQUEST, 1.0) == {"mode": 0}
                except (OSError, EOFError):
                    time.sleep(0.2)
            self.assertTrue(answered, server.output())
            self.assertTrue(system_log().has("to make room"), "\n".join(system_log().all()[-30:]))
        finally:
            for s in clients:
                s.close()
            server.stop()


class ClientToolTest(unittest.TestCase):
    def test_client_prints_the_reply_or_nothing(self):
        server = Server()
        try:
            tool = program("melodyctl")
            out = subprocess.run([tool, "get_play_mode"], capture_output=True, text=True, timeout=10)
            self.assertEqual(json.loads(out.stdout), {"mode": 0})
            out = subprocess.run([tool, "-t", "200", "set_play_mode", "mode=2"], capture_output=True, text=True,
                                 timeout=10)
            self.assertEqual((out.returncode, out.stdout), (0, ""))
            out = subprocess.run([tool, '{"cmd":"get_play_mode"}'], capture_output=True, text=True, timeout=10)
            self.assertEqual(json.loads(out.stdout), {"mode": 2})
            self.assertEqual(subprocess.run([tool], capture_output=True).returncode, 2)
        finally:
            server.stop()
        out = subprocess.run([program("melodyctl"), "get_play_mode"], capture_output=True, text=True, timeout=10)
        self.assertEqual(out.returncode, 1)


if __name__ == "__main__":
    require_sandbox()
    unittest.main()
