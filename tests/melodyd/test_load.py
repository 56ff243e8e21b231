"""melodyd under load, in the sandbox: many clients at once, a crowd of idle
connections, and slow or hostile clients beside good ones. Every good client
must be answered within a bound, and the figures are printed."""
import os
import resource
import socket
import struct
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from melody import ADDRESS, MAGIC, Connection, Server, ask, frame, system_log  # noqa: E402

REQUEST = frame('{"cmd":"get_play_mode"}')
# A good client is answered within this, whatever the others do.
ANSWER_BOUND = 2.0


def figure(text):
    print("melodyd load: " + text, flush=True)


def raise_descriptor_limit(wanted):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < wanted:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(wanted, hard), hard))


def waiting_socket(seconds=30):
    """A connected socket. Its connect waits while the server's queue is full
    (up to the send time-out), as a client's blocking connect does; a socket
    with a time-out of Python's would give up at once."""
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDTIMEO, struct.pack("ll", seconds, 0))
    try:
        s.connect(ADDRESS)
    except OSError:
        s.close()
        raise
    return s


class WaitingConnection(Connection):
    def __init__(self, timeout=2.0):
        self.sock = waiting_socket()
        self.sock.settimeout(timeout)
        self.buffer = b""


def good_client(requests, latencies, errors):
    """One client: a connection, then requests one after the other."""
    try:
        c = WaitingConnection()
    except OSError as e:
        errors.append("connect: %s" % e)
        return
    try:
        for _ in range(requests):
            started = time.monotonic()
            c.send(REQUEST)
            reply = c.reply(ANSWER_BOUND)
            if reply is None or "mode" not in reply:
                errors.append("no answer within %.1f s: %r" % (ANSWER_BOUND, reply))
                return
            latencies.append(time.monotonic() - started)
    except (OSError, EOFError, AssertionError) as e:
        errors.append("%s: %s" % (type(e).__name__, e))
    finally:
        c.close()


def run_clients(count, requests):
    latencies, errors = [], []
    threads = [threading.Thread(target=good_client, args=(requests, latencies, errors)) for _ in range(count)]
    started = time.monotonic()
    for t in threads:
        t.start()
    for t in threads:
        t.join(120)
    return time.monotonic() - started, latencies, errors


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * p))] if ordered else float("nan")


class Load(unittest.TestCase):
    def setUp(self):
        raise_descriptor_limit(4096)
        self.server = Server()

    def tearDown(self):
        self.server.stop()

    def assertServing(self):
        self.assertIsNotNone(ask({"cmd": "get_play_mode"}, ANSWER_BOUND), self.server.output()[-3000:])

    def test_two_hundred_clients_of_fifty_requests_at_once(self):
        elapsed, latencies, errors = run_clients(200, 50)
        figure("200 clients x 50 requests: %d answered in %.2f s (%.0f/s), latency median %.1f ms, "
               "99%% %.1f ms, max %.1f ms" % (len(latencies), elapsed, len(latencies) / elapsed,
                                             1000 * percentile(latencies, 0.5), 1000 * percentile(latencies, 0.99),
                                             1000 * max(latencies or [0])))
        self.assertEqual(errors, [])
        self.assertEqual(len(latencies), 200 * 50)
        self.assertLess(elapsed, 60)
        self.assertServing()

    def test_a_thousand_idle_connections_do_not_lock_good_clients_out(self):
        idle = []
        started = time.monotonic()
        try:
            for _ in range(1000):
                idle.append(waiting_socket(10))
            opened = time.monotonic() - started
            # Long enough for the server to count them as idle.
            time.sleep(1.5)
            elapsed, latencies, errors = run_clients(20, 10)
            closed = 0
            for s in idle:
                s.setblocking(False)
                try:
                    closed += s.recv(1) == b""
                except BlockingIOError:
                    pass
                except OSError:
                    closed += 1
            made_room = len([line for line in system_log().all() if "to make room" in line])
            figure("1000 idle connections opened in %.2f s, %d of them closed by the server (%d logged); "
                   "20 good clients x 10 requests meanwhile in %.2f s, max latency %.1f ms"
                   % (opened, closed, made_room, elapsed, 1000 * max(latencies or [0])))
            self.assertEqual(errors, [])
            self.assertEqual(len(latencies), 200)
        finally:
            for s in idle:
                s.close()
        self.assertServing()

    def test_slow_and_hostile_clients_do_not_block_good_ones(self):
        stop = threading.Event()
        outcomes = {}

        def trickle():
            # A whole request, one byte every 100 ms: slow, but valid.
            c = WaitingConnection(timeout=5)
            try:
                for b in REQUEST:
                    c.send(bytes([b]))
                    time.sleep(0.1)
                outcomes["slow"] = c.reply(ANSWER_BOUND)
            except (OSError, EOFError) as e:
                outcomes["slow"] = e
            finally:
                c.close()

        def hostile(name, data):
            # Over and over until the good clients are done; each must be
            # dropped by the server.
            dropped = 0
            while not stop.is_set():
                c = WaitingConnection(timeout=5)
                try:
                    c.send(data)
                    dropped += c.closed_by_server(ANSWER_BOUND)
                except OSError:
                    dropped += 1
                finally:
                    c.close()
            outcomes[name] = dropped

        hostiles = {
            "wrong magic": struct.pack("<Ii", 0x12345678, 23) + b'{"cmd":"get_play_mode"}',
            "over-long frame": struct.pack("<Ii", MAGIC, 1 << 30) + b"x" * 4096,
            "negative length": struct.pack("<Ii", MAGIC, -1),
            "cut header": struct.pack("<I", MAGIC),
        }
        threads = [threading.Thread(target=trickle)]
        threads += [threading.Thread(target=hostile, args=item) for item in hostiles.items()]
        for t in threads:
            t.start()
        # Good clients keep coming for as long as the slow one trickles.
        elapsed, latencies, errors = 0.0, [], []
        while threads[0].is_alive() or not latencies:
            spent, more, failed = run_clients(20, 25)
            elapsed += spent
            latencies += more
            errors += failed
        stop.set()
        for t in threads[1:]:
            t.join(10)
        figure("slow and hostile clients beside rounds of 20 good clients x 25 requests: %d answered in %.2f s, "
               "max latency %.1f ms; hostile connections dropped: %s" % (len(latencies), elapsed,
                                                                         1000 * max(latencies or [0]),
                                                    ", ".join("%s %s" % (k, outcomes.get(k)) for k in hostiles)))
        self.assertEqual(errors, [])
        self.assertEqual(len(latencies) % 500, 0)
        self.assertIsInstance(outcomes.get("slow"), dict, "the slow client got no answer")
        for name in hostiles:
            self.assertGreater(outcomes.get(name, 0), 0, name)
        self.assertServing()


if __name__ == "__main__":
    unittest.main(verbosity=2)
