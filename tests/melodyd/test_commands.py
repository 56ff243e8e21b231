"""melodyd's commands with good and bad arguments, and the song list files."""
import glob
import json
import os
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvani_sandbox import read, require_sandbox, wait_for, write  # noqa: E402
from melody import (MUSIC, Connection, FifoReader, Server, ask, end_players, frame, install_player,  # noqa: E402
                    make_songs, system_log, tell)

PLAYLIST = "/mnt/SDCARD/music_playlist.json"
FAVORITE = "/mnt/SDCARD/music_favorite.json"
RECENT = "/mnt/SDCARD/music_recent.json"
LIST_FILES = [PLAYLIST, FAVORITE, RECENT]


def song(path, name=None, offset=0, length=0):
    return {"name": name or os.path.basename(path), "path": path, "offset": offset, "length": length}


def listed(command):
    reply = ask({"cmd": command})
    assert reply["ret"] == 0, reply
    return reply["list"]


class CommandTest(unittest.TestCase):
    def setUp(self):
        for path in LIST_FILES:
            if os.path.exists(path):
                os.unlink(path)
        shutil.rmtree(MUSIC, ignore_errors=True)
        install_player()
        self.server = Server()
        self.log = system_log()

    def tearDown(self):
        self.server.stop()
        end_players()

    def test_set_play_dir_lists_songs_by_name(self):
        folder = MUSIC + "/dir"
        make_songs(folder, ["b.MP3", "a.flac", "c.txt", "d.Wav", "noext", "e.ape", "f.dsf", "B2.mp3"], size=5)
        os.makedirs(folder + "/sub.mp3", exist_ok=True)
        os.symlink(folder + "/a.flac", folder + "/link.mp3")
        expected = ["B2.mp3", "a.flac", "b.MP3", "d.Wav", "e.ape", "f.dsf", "link.mp3"]
        for path in [folder, folder + "/"]:
            with self.subTest(path=path):
                self.assertEqual(ask({"cmd": "set_play_dir", "path": path}), {"ret": 0})
                songs = listed("get_dir_file_list")
                self.assertEqual([s["name"] for s in songs], expected)
                self.assertEqual(songs[1], song(folder + "/a.flac", length=5))

    def test_set_play_dir_on_a_missing_folder_empties_the_list(self):
        make_songs(MUSIC, ["a.mp3"])
        ask({"cmd": "set_play_dir", "path": MUSIC})
        self.assertEqual(ask({"cmd": "set_play_dir", "path": "/mnt/SDCARD/nothing"}), {"ret": -1})
        self.assertEqual(listed("get_dir_file_list"), [])

    def test_set_play_dir_with_a_wrong_type_does_nothing(self):
        make_songs(MUSIC, ["a.mp3"])
        ask({"cmd": "set_play_dir", "path": MUSIC})
        for bad in [{"cmd": "set_play_dir"}, {"cmd": "set_play_dir", "path": 5},
                    {"cmd": "set_play_dir", "path": [MUSIC]}]:
            with self.subTest(bad=bad):
                c = Connection()
                c.send_request(bad)
                self.assertIsNone(c.reply(0.3))
                c.close()
                self.assertEqual(len(listed("get_dir_file_list")), 1)

    def test_replies_of_the_query_commands(self):
        self.assertEqual(ask({"cmd": "get_play_mode"}), {"mode": 0})
        self.assertEqual(ask({"cmd": "get_current_list_type"}), {"listtype": 0})
        for command in ["get_recent_list", "get_favorite_list", "get_playlist", "get_dir_file_list",
                        "get_current_list"]:
            with self.subTest(command):
                self.assertEqual(ask({"cmd": command}), {"ret": 0, "list": []})

    def test_play_status(self):
        self.assertEqual(ask({"cmd": "get_play_status"}), {"ret": -1})
        os.makedirs("/tmp/orvani_music", exist_ok=True)
        write("/tmp/orvani_music/status", "{broken")
        self.assertEqual(ask({"cmd": "get_play_status"}), {"ret": -1})
        write("/tmp/orvani_music/status", '{"filename":"/x.mp3","status":"paused","position":3,"ret":9}')
        self.assertEqual(ask({"cmd": "get_play_status"}),
                         {"filename": "/x.mp3", "status": "paused", "position": 3, "ret": 0})
        os.unlink("/tmp/orvani_music/status")
        [path] = make_songs(MUSIC, ["a.mp3"])
        ask({"cmd": "set_play_dir", "path": MUSIC})
        tell({"cmd": "play_file_in_dir", "path": path})
        reply = wait_for(lambda: (lambda r: r if r.get("ret") == 0 else None)(ask({"cmd": "get_play_status"})))
        self.assertEqual((reply["path"], reply["filename"], reply["status"]), (path, path, "playing"))
        end_players()
        os.unlink("/tmp/orvani_music/status")
        self.assertEqual(ask({"cmd": "get_play_status"}), {"ret": -1, "path": path})

    def test_add_to_playlist_and_favorite(self):
        a, b = make_songs(MUSIC, ["a.mp3", "b.mp3"])
        for command, get, path_file in [("add_to_playlist", "get_playlist", PLAYLIST),
                                        ("add_to_favorite", "get_favorite_list", FAVORITE)]:
            with self.subTest(command):
                tell({"cmd": command, "path": a})
                tell({"cmd": command, "path": b, "name": "Song B", "offset": 7, "length": 99})
                expected = [song(b, "Song B", 7, 99), song(a)]
                self.assertEqual(listed(get), expected)
                before = read(path_file)
                # The same path again, bad arguments: nothing changes.
                for bad in [{"path": a, "name": "again"}, {"path": MUSIC + "/missing.mp3"}, {"path": 3}, {},
                            {"path": MUSIC}]:
                    tell(dict(bad, cmd=command))
                self.assertEqual(listed(get), expected)
                self.assertEqual(read(path_file), before)
                # A name of the wrong type falls back to the file name.
                [c] = make_songs("/tmp/songs", ["c-%s.mp3" % command])
                tell({"cmd": command, "path": c, "name": 12, "offset": "x"})
                self.assertEqual(listed(get)[0], song(c))

    def test_remove_and_clear(self):
        a, b = make_songs(MUSIC, ["a.mp3", "b.mp3"])
        for add, remove, clear, get, path_file in [
                ("add_to_playlist", "remove_from_playlist", "clear_playlist", "get_playlist", PLAYLIST),
                ("add_to_favorite", "remove_from_favorite", "clear_favorite", "get_favorite_list", FAVORITE)]:
            with self.subTest(remove):
                tell({"cmd": add, "path": a})
                tell({"cmd": add, "path": b})
                tell({"cmd": remove, "path": MUSIC + "/none.mp3"})
                tell({"cmd": remove, "path": 1})
                self.assertEqual(len(listed(get)), 2)
                tell({"cmd": remove, "path": b})
                self.assertEqual(listed(get), [song(a)])
                self.assertEqual(json.loads(read(path_file)), [song("Music/a.mp3", "a.mp3")])
                tell({"cmd": clear})
                self.assertEqual(listed(get), [])
                self.assertFalse(os.path.exists(path_file))

    def test_recent_list_follows_what_plays(self):
        a, b = make_songs(MUSIC, ["a.mp3", "b.mp3"])
        ask({"cmd": "set_play_dir", "path": MUSIC})
        for path in [a, b, a]:
            tell({"cmd": "play_file_in_dir", "path": path})
        self.assertEqual([s["path"] for s in listed("get_recent_list")], [a, b])
        # Playing from the recent list leaves it as it is.
        tell({"cmd": "play_file_in_recent_list", "path": b})
        self.assertEqual([s["path"] for s in listed("get_recent_list")], [a, b])
        self.assertEqual(ask({"cmd": "get_current_list_type"}), {"listtype": 2})
        tell({"cmd": "remove_from_recent_list", "path": a})
        self.assertEqual([s["path"] for s in listed("get_recent_list")], [b])
        tell({"cmd": "clear_recent_list"})
        self.assertEqual(listed("get_recent_list"), [])
        self.assertFalse(os.path.exists(RECENT))

    def test_play_commands_refuse_bad_paths(self):
        [a] = make_songs(MUSIC, ["a.mp3"])
        ask({"cmd": "set_play_dir", "path": MUSIC})
        for command in ["play_file_in_dir", "play_file_in_playlist", "play_file_in_favorite",
                        "play_file_in_recent_list"]:
            for bad in [MUSIC + "/missing.mp3", 5, None, MUSIC, "Music/a.mp3", "-a.mp3"]:
                with self.subTest(command=command, path=bad):
                    request = {"cmd": command}
                    if bad is not None:
                        request["path"] = bad
                    tell(request)
                    self.assertEqual(ask({"cmd": "get_current_list_type"}), {"listtype": 0})
        self.assertEqual(ask({"cmd": "get_play_status"}), {"ret": -1})

    def test_set_play_mode(self):
        for mode in [1, 2, 0]:
            tell({"cmd": "set_play_mode", "mode": mode})
            self.assertEqual(ask({"cmd": "get_play_mode"}), {"mode": mode})
        for bad in [3, -1, "1", 1.5, None, True]:
            with self.subTest(mode=bad):
                request = {"cmd": "set_play_mode"}
                if bad is not None:
                    request["mode"] = bad
                tell(request)
                self.assertEqual(ask({"cmd": "get_play_mode"}), {"mode": 0})

    def test_player_words(self):
        fifo = FifoReader()
        try:
            cases = [
                ({"cmd": "pause"}, "pause\n"),
                ({"cmd": "resume"}, "play\n"),
                ({"cmd": "seek", "ms": 5}, "seek 5\n"),
                ({"cmd": "seek", "ms": -5}, "seek -5\n"),
                ({"cmd": "seek", "ms": "5"}, ""),
                ({"cmd": "seek"}, ""),
                ({"CMD": "pause"}, "pause\n"),
                ({"cmd": "Pause"}, ""),
                # No player of ours runs, so the volume is only stored.
                ({"cmd": "set_volume", "volume": 50}, ""),
            ]
            for request, word in cases:
                with self.subTest(request=request):
                    tell(request)
                    self.assertEqual(fifo.words(0.2), word)
        finally:
            fifo.close()

    def test_pause_without_a_player_is_retried_by_an_idle_connection(self):
        idle = Connection()
        tell({"cmd": "pause"})
        self.assertTrue(self.log.has("open fifo failed"))
        fifo = FifoReader()
        try:
            self.assertEqual(fifo.words(1.2), "pause\n")
            self.assertTrue(self.log.has("handle timeout pause"))
            # Retried once, then forgotten.
            self.assertEqual(fifo.words(0.7), "")
        finally:
            fifo.close()
            idle.close()

    def test_pause_into_a_full_fifo_is_kept_for_the_retry(self):
        fifo = FifoReader()
        try:
            filler = os.open("/tmp/orvani_music/cmd", os.O_WRONLY | os.O_NONBLOCK)
            try:
                while True:
                    os.write(filler, b"x" * 4096)
            except BlockingIOError:
                pass
            idle = Connection()
            tell({"cmd": "resume"})
            self.assertTrue(self.log.has("poll timeout"))
            # Drain what the filler wrote; the retry then gets through.
            while True:
                try:
                    if not os.read(fifo.fd, 65536):
                        break
                except BlockingIOError:
                    break
            self.assertIn("play\n", fifo.words(1.2))
            os.close(filler)
            idle.close()
        finally:
            fifo.close()


def remove_list_files():
    for path in LIST_FILES:
        for name in [path] + glob.glob(glob.escape(path) + ".unreadable*"):
            if os.path.exists(name):
                os.unlink(name)


class RestartTest(unittest.TestCase):
    def setUp(self):
        install_player()

    def test_lists_survive_a_restart(self):
        remove_list_files()
        card_song, = make_songs(MUSIC, ["on card.mp3"])
        other_song, = make_songs("/tmp/elsewhere", ["other.flac"])
        server = Server()
        try:
            ask({"cmd": "set_play_dir", "path": MUSIC})
            tell({"cmd": "add_to_playlist", "path": card_song, "name": "Card", "length": 10})
            tell({"cmd": "add_to_playlist", "path": other_song})
            tell({"cmd": "add_to_favorite", "path": other_song, "offset": 4})
            tell({"cmd": "play_file_in_dir", "path": card_song})
            before = {cmd: listed(cmd) for cmd in ["get_playlist", "get_favorite_list", "get_recent_list"]}
        finally:
            server.stop()
            end_players()
        stored = json.loads(read(PLAYLIST))
        self.assertEqual([s["path"] for s in stored], ["/tmp/elsewhere/other.flac", "Music/on card.mp3"])
        self.assertEqual(json.loads(read(RECENT))[0]["path"], "Music/on card.mp3")
        self.assertEqual([f for f in os.listdir("/mnt/SDCARD") if ".json." in f], [])
        server = Server()
        try:
            after = {cmd: listed(cmd) for cmd in before}
            self.assertEqual(after, before)
            self.assertEqual(after["get_playlist"][1], song(card_song, "Card", 0, 10))
        finally:
            server.stop()

    def test_broken_list_files_load_what_they_can(self):
        write(PLAYLIST, json.dumps([
            {"name": "ok", "path": "Music/ok.mp3"},
            {"name": 1, "path": "Music/bad.mp3"},
            {"path": "Music/noname.mp3"},
            "text",
            {"name": "abs", "path": "/tmp/abs.mp3", "offset": 2, "length": 3},
        ]))
        write(FAVORITE, "{not json")
        write(RECENT, "")
        server = Server()
        try:
            self.assertEqual(listed("get_playlist"), [song("/mnt/SDCARD/Music/ok.mp3", "ok"),
                                                       song("/tmp/abs.mp3", "abs", 2, 3)])
            self.assertEqual(listed("get_favorite_list"), [])
            self.assertEqual(listed("get_recent_list"), [])
        finally:
            server.stop()


class ListFileTest(unittest.TestCase):
    """What the song list files hold must come back whole after a restart."""

    def setUp(self):
        remove_list_files()
        shutil.rmtree(MUSIC, ignore_errors=True)

    def restart(self, steps):
        server = Server()
        try:
            return steps()
        finally:
            server.stop()

    def test_saves_interrupted_earlier_leave_nothing_behind(self):
        leftovers = [path + ".tmp-Ab12Cd" for path in LIST_FILES] + ["/tmp/orvani_music/player.pid.tmp-xY12zz"]
        kept = FAVORITE + ".backup"
        os.makedirs("/tmp/orvani_music", exist_ok=True)
        for path in leftovers + [kept]:
            write(path, "[")
        try:
            self.restart(lambda: None)
            self.assertEqual([p for p in leftovers if os.path.exists(p)], [])
            self.assertTrue(os.path.exists(kept))
        finally:
            os.unlink(kept)

    def test_a_large_list_is_kept_whole(self):
        songs = [song("Music/song %05d.mp3" % i) for i in range(5000)]
        write(PLAYLIST, json.dumps(songs, indent=4))
        self.assertGreater(os.path.getsize(PLAYLIST), 131071)
        [new] = make_songs(MUSIC, ["new.mp3"])
        self.restart(lambda: tell({"cmd": "add_to_playlist", "path": new}))
        stored = json.loads(read(PLAYLIST))
        self.assertEqual(len(stored), 5001)
        self.assertEqual(stored[0]["path"], "Music/new.mp3")
        self.assertEqual(stored[-1]["path"], "Music/song 04999.mp3")

    def test_every_list_file_that_cannot_be_read_is_kept_aside(self):
        [new] = make_songs(MUSIC, ["new.mp3"])
        # Broken again after each start: no copy replaces an earlier one.
        copies = [FAVORITE + ".unreadable", FAVORITE + ".unreadable.2", FAVORITE + ".unreadable.3"]
        broken = ['[{"name": "a", "path": "Music/a.mp3"}, {"na', "{}", "\x00\x01"]
        for text in broken:
            with self.subTest(broken=text):
                write(FAVORITE, text)
                self.restart(lambda: tell({"cmd": "add_to_favorite", "path": new}))
                self.assertEqual([s["path"] for s in json.loads(read(FAVORITE))], ["Music/new.mp3"])
        self.assertEqual([read(copy) for copy in copies], broken)

    def test_repeated_slashes_still_name_the_song_on_the_card(self):
        make_songs(MUSIC, ["a.mp3"])
        given = "/mnt/SDCARD//Music//a.mp3"
        first = self.restart(lambda: (tell({"cmd": "add_to_favorite", "path": given}), listed("get_favorite_list"))[1])
        again = self.restart(lambda: listed("get_favorite_list"))
        self.assertEqual([s["path"] for s in first], ["/mnt/SDCARD/Music/a.mp3"])
        self.assertEqual(again, first)
        # The same song under either spelling is one song.
        self.restart(lambda: tell({"cmd": "remove_from_favorite", "path": given}))
        self.assertEqual(json.loads(read(FAVORITE)), [])

    def test_every_answer_is_utf8_whatever_came_in(self):
        [good] = make_songs(MUSIC, ["good.mp3"])
        with open(os.path.join(MUSIC.encode(), b"bad \xff.mp3"), "wb") as f:
            f.write(b"x")
        with open(PLAYLIST, "wb") as f:
            f.write(b'[{"name": "bad \xc0\xaf", "path": "Music/good.mp3"}, {"name": "ok", "path": "Music/good.mp3"}]')
        os.makedirs("/tmp/orvani_music", exist_ok=True)
        with open("/tmp/orvani_music/status", "wb") as f:
            f.write(b'{"filename": "/x.mp3", "status": "playing", "title": "T\xff", "artist": "\xed\xa0\x80", '
                    b'"\xfe": 1}')

        def steps():
            c = Connection()
            try:
                for name in [b"\xff\xfe", b"\xc0\xaf", b"\xed\xa0\x80", b"\xf4\x90\x80\x80"]:
                    c.send(frame(b'{"cmd":"add_to_favorite","path":"%s","name":"%s"}' % (good.encode(), name)))
                c.send(frame('{"cmd":"get_play_mode"}'))
                self.assertEqual(c.reply(), {"mode": 0})
            finally:
                c.close()
            ask({"cmd": "set_play_dir", "path": MUSIC})
            # ask() reads every answer as strict UTF-8 JSON.
            return {cmd: ask({"cmd": cmd}) for cmd in ["get_favorite_list", "get_dir_file_list", "get_playlist",
                                                       "get_play_status"]}

        replies = self.restart(steps)
        self.assertEqual(replies["get_favorite_list"]["list"], [])
        self.assertEqual([s["path"] for s in replies["get_dir_file_list"]["list"]], [good])
        self.assertEqual([s["name"] for s in replies["get_playlist"]["list"]], ["ok"])
        status = replies["get_play_status"]
        # The member whose name is not UTF-8 is left out.
        self.assertEqual(sorted(status), ["artist", "filename", "ret", "status", "title"])
        self.assertEqual(status["title"], "T\ufffd")


if __name__ == "__main__":
    require_sandbox()
    unittest.main()
