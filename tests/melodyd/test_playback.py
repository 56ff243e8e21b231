"""melodyd's play thread against a stand-in player: the command lines, the
words through the FIFO, song changes, stop, volume and the suspend watcher."""
import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvani_sandbox import fake_calls, read, require_sandbox, wait_for, write  # noqa: E402
from melody import (MUSIC, Server, ask, end_players, install_player, make_songs, player_events,  # noqa: E402
                    player_starts, running_players, set_player_seconds, tell)

HAVE_FFMPEG = os.access("/usr/bin/ffmpeg", os.X_OK) and os.access("/usr/bin/ffprobe", os.X_OK)
INFO = "/tmp/orvani_music/music_info.txt"
COVER = "/tmp/orvani_music/music_cover.png"


def words():
    return [e["word"] for e in player_events("word")]


def no_overlap(test):
    """Every player ended before the next one started."""
    events = sorted(player_events(), key=lambda e: e["t"])
    alive = set()
    for e in events:
        if e["event"] == "start":
            test.assertEqual(alive, set(), "two players at once")
            alive.add(e["pid"])
        elif e["event"] == "end":
            alive.discard(e["pid"])


class PlaybackTest(unittest.TestCase):
    def setUp(self):
        shutil.rmtree(MUSIC, ignore_errors=True)
        for name in ["music_playlist.json", "music_favorite.json", "music_recent.json"]:
            if os.path.exists("/mnt/SDCARD/" + name):
                os.unlink("/mnt/SDCARD/" + name)
        for flag in ["/tmp/system_suspend", "/tmp/stay_alive", "/tmp/btdev_addr"]:
            if os.path.exists(flag):
                os.unlink(flag)
        self.songs = make_songs(MUSIC, ["1.mp3", "2.mp3", "3.mp3"])
        install_player()
        set_player_seconds(None)
        self.server = Server()
        ask({"cmd": "set_play_dir", "path": MUSIC})

    def tearDown(self):
        self.server.stop()
        end_players()

    def play(self, path, count=None):
        """Plays a song of the folder and waits for its player."""
        count = len(player_starts()) + 1 if count is None else count
        tell({"cmd": "play_file_in_dir", "path": path})
        self.assertTrue(wait_for(lambda: len(player_starts()) >= count and running_players()),
                        "player did not start")
        return player_starts()[-1]

    def test_player_command_line(self):
        start = self.play(self.songs[0])
        self.assertEqual(start["args"], ["-ao", "alsa", "-format", "s16le", "-novideo", "-softvol",
                                         "-softvol-max", "100", "-volume", "100", self.songs[0]])
        self.assertEqual(fake_calls("mplayer")[-1], start["args"])

    @unittest.skipUnless(HAVE_FFMPEG, "ffmpeg is not installed")
    def test_tags_and_cover_are_prepared_before_the_song(self):
        song = MUSIC + "/tagged.mp3"
        subprocess.run(["/usr/bin/ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=d=0.3", "-f", "lavfi", "-i",
                        "color=red:s=16x16:d=1", "-map", "0", "-map", "1", "-frames:v", "1", "-c:a", "libmp3lame",
                        "-c:v", "mjpeg", "-disposition:v", "attached_pic", "-metadata", "title=Tone", song],
                       check=True, timeout=30)
        write(INFO, "old")
        write(COVER, "old")
        ask({"cmd": "set_play_dir", "path": MUSIC})
        self.play(song)
        info = read(INFO)
        self.assertIn("Input #0, mp3, from '%s':" % song, info)
        self.assertRegex(info, r"title\s+: Tone")
        self.assertEqual(read(COVER, "rb")[:2], b"\xff\xd8")
        # A song without tags or cover leaves neither behind.
        self.play(self.songs[0])
        self.assertNotIn(song, read(INFO))
        self.assertFalse(os.path.exists(COVER))

    def test_songs_follow_each_other_and_wrap(self):
        set_player_seconds(0.2)
        self.play(self.songs[2])
        self.assertTrue(wait_for(lambda: len(player_starts()) >= 3, 5.0))
        played = [e["args"][-1] for e in player_starts()[:3]]
        self.assertEqual(played, [self.songs[2], self.songs[0], self.songs[1]])
        tell({"cmd": "stop"})
        self.assertTrue(wait_for(lambda: not running_players()))
        # Each song the thread moved on to went to the front of the recent list.
        played = [e["args"][-1] for e in player_starts()]
        expected = []
        for path in reversed(played):
            if path not in expected:
                expected.append(path)
        self.assertEqual([s["path"] for s in ask({"cmd": "get_recent_list"})["list"]], expected)
        no_overlap(self)

    def test_new_song_ends_only_our_player(self):
        os.makedirs("/tmp/decoy", exist_ok=True)
        shutil.copy("/bin/sleep", "/tmp/decoy/mplayer")
        decoy = subprocess.Popen(["/tmp/decoy/mplayer", "30"])
        try:
            first = self.play(self.songs[0])
            second = self.play(self.songs[1])
            self.assertEqual(second["args"][-1], self.songs[1])
            self.assertIn(first["pid"], [e["pid"] for e in player_events("end")])
            self.assertEqual([e["pid"] for e in running_players()], [second["pid"]])
            self.assertIsNone(decoy.poll())
            self.assertEqual(fake_calls("killall"), [])
            no_overlap(self)
        finally:
            decoy.kill()
            decoy.wait()

    def test_stop_ends_the_play_thread_and_play_starts_it_again(self):
        self.play(self.songs[0])
        tell({"cmd": "stop"})
        self.assertTrue(wait_for(lambda: not running_players()))
        time.sleep(0.4)
        self.assertEqual(len(player_starts()), 1)
        self.play(self.songs[1])
        # Stops and plays in quick turns never leave two players or threads.
        for i in range(6):
            tell({"cmd": "stop"})
            tell({"cmd": "play_file_in_dir", "path": self.songs[i % 3]})
        self.assertTrue(wait_for(lambda: len(running_players()) == 1 and
                                 player_starts()[-1]["args"][-1] == self.songs[2]))
        time.sleep(0.4)
        self.assertEqual(len(running_players()), 1)
        no_overlap(self)

    @unittest.skipUnless(HAVE_FFMPEG, "ffmpeg is not installed")
    def test_new_song_or_stop_while_tags_are_read(self):
        # The tag reader waits on a FIFO "song" until it is ended.
        stuck = MUSIC + "/stuck.mp3"
        os.mkfifo(stuck)
        tell({"cmd": "add_to_playlist", "path": stuck})
        for then in ["play", "stop"]:
            with self.subTest(then):
                tell({"cmd": "play_file_in_playlist", "path": stuck})
                time.sleep(0.3)
                if then == "play":
                    self.play(self.songs[1])
                    tell({"cmd": "stop"})
                else:
                    tell({"cmd": "stop"})
                    time.sleep(0.4)
                self.assertTrue(wait_for(lambda: not running_players()))
                self.assertNotIn(stuck, [e["args"][-1] for e in player_starts()])
        # The thread ended with the stop: a new song starts one again.
        self.play(self.songs[2])

    def test_volume(self):
        self.play(self.songs[0])
        tell({"cmd": "set_volume", "volume": 40})
        for bad in [101, -1, "50", 4.5]:
            tell({"cmd": "set_volume", "volume": bad})
        tell({"cmd": "set_volume", "volume": 0})
        self.assertTrue(wait_for(lambda: words() == ["volume 40", "volume 0"]), words())
        tell({"cmd": "set_volume", "volume": 40})
        nxt = self.play(self.songs[1])
        self.assertEqual(nxt["args"][nxt["args"].index("-volume") + 1], "40")

    def test_pause_resume_and_seek_reach_the_player(self):
        self.play(self.songs[0])
        for request in [{"cmd": "pause"}, {"cmd": "resume"}, {"cmd": "seek", "ms": -5}]:
            tell(request)
        self.assertTrue(wait_for(lambda: words() == ["pause", "play", "seek -5"]), words())
        self.assertEqual(ask({"cmd": "get_play_status"})["status"], "playing")

    def test_suspend_pauses_once(self):
        self.play(self.songs[0])
        write("/tmp/system_suspend", "")
        self.assertTrue(wait_for(lambda: words() == ["pause"]))
        time.sleep(0.5)
        self.assertEqual(words(), ["pause"])
        os.unlink("/tmp/system_suspend")
        time.sleep(0.3)
        write("/tmp/system_suspend", "")
        self.assertTrue(wait_for(lambda: words() == ["pause", "pause"]))
        os.unlink("/tmp/system_suspend")

    def test_suspend_with_stay_alive_keeps_playing(self):
        self.play(self.songs[0])
        write("/tmp/stay_alive", "")
        write("/tmp/system_suspend", "")
        time.sleep(0.5)
        self.assertEqual(words(), [])
        self.assertEqual(len(running_players()), 1)

    def test_suspend_with_bluetooth_audio_stops(self):
        self.play(self.songs[0])
        write("/tmp/btdev_addr", "00:11:22:33:44:55")
        write("/tmp/system_suspend", "")
        self.assertTrue(wait_for(lambda: not running_players()))
        time.sleep(0.4)
        self.assertEqual(len(player_starts()), 1)
        self.assertEqual(words(), [])

    def test_quit_while_playing_is_prompt(self):
        self.play(self.songs[0])
        begin = time.monotonic()
        self.assertEqual(self.server.quit(), 0)
        self.assertLess(time.monotonic() - begin, 2.0)


class PlayerLifetimeTest(unittest.TestCase):
    """The player never outlives its server: two songs must never play at once."""

    PID_FILE = "/tmp/orvani_music/player.pid"

    def setUp(self):
        shutil.rmtree(MUSIC, ignore_errors=True)
        self.songs = make_songs(MUSIC, ["1.mp3", "2.mp3"])
        install_player()
        set_player_seconds(None)

    def tearDown(self):
        end_players()

    def start_playing(self):
        server = Server()
        ask({"cmd": "set_play_dir", "path": MUSIC})
        tell({"cmd": "play_file_in_dir", "path": self.songs[0]})
        self.assertTrue(wait_for(lambda: running_players()), "player did not start")
        return server, running_players()[0]["pid"]

    def test_every_way_out_ends_the_player(self):
        def quit_flag(server):
            self.assertEqual(server.quit(), 0)

        def signal(number):
            def send(server):
                server.daemon.proc.send_signal(number)
                self.assertEqual(server.daemon.proc.wait(5), 0)
            return send

        for name, end in [("quit flag", quit_flag), ("SIGTERM", signal(15)), ("SIGINT", signal(2))]:
            with self.subTest(name):
                server, player = self.start_playing()
                try:
                    end(server)
                    self.assertTrue(wait_for(lambda: not running_players()), server.output())
                finally:
                    server.stop()

    def test_a_new_server_ends_the_player_a_killed_one_left(self):
        server, player = self.start_playing()
        server.daemon.proc.kill()
        server.stop()
        time.sleep(0.3)
        self.assertEqual([e["pid"] for e in running_players()], [player])
        server = Server()
        try:
            self.assertTrue(wait_for(lambda: not running_players()), server.output())
            self.assertFalse(os.path.exists(self.PID_FILE))
            # It plays again, one player at a time.
            ask({"cmd": "set_play_dir", "path": MUSIC})
            tell({"cmd": "play_file_in_dir", "path": self.songs[1]})
            self.assertTrue(wait_for(lambda: len(running_players()) == 1))
            no_overlap(self)
        finally:
            server.stop()

    def test_a_stale_pid_file_ends_no_other_process(self):
        other = subprocess.Popen(["/bin/sleep", "30"])
        try:
            os.makedirs("/tmp/orvani_music", exist_ok=True)
            # The pid now belongs to another process than the one recorded.
            start = int(read("/proc/%d/stat" % other.pid).rsplit(")", 1)[1].split()[19])
            for text in ["%d %d\n" % (other.pid, start + 1), "%d\n" % other.pid, "junk"]:
                with self.subTest(text=text):
                    write(self.PID_FILE, text)
                    server = Server()
                    server.stop()
                    self.assertIsNone(other.poll())
        finally:
            other.kill()
            other.wait()


class RelativePathTest(unittest.TestCase):
    def test_relative_songs_never_reach_the_player(self):
        shutil.rmtree(MUSIC, ignore_errors=True)
        make_songs(MUSIC, ["1.mp3", "-o.mp3"])
        install_player()
        server = Server(cwd="/mnt/SDCARD")
        try:
            self.assertEqual(ask({"cmd": "set_play_dir", "path": "Music"}), {"ret": 0})
            names = [s["path"] for s in ask({"cmd": "get_dir_file_list"})["list"]]
            self.assertEqual(names, ["Music/-o.mp3", "Music/1.mp3"])
            for path in names:
                tell({"cmd": "play_file_in_dir", "path": path})
            tell({"cmd": "next"})
            time.sleep(0.3)
            self.assertEqual(player_starts(), [])
        finally:
            server.stop()


if __name__ == "__main__":
    require_sandbox()
    unittest.main()
