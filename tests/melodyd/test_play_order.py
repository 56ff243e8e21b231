"""melodyd's play modes: next and previous at both ends of the play order."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvani_sandbox import require_sandbox, wait_for  # noqa: E402
from melody import (MUSIC, Server, ask, end_players, install_player, make_songs, player_starts,  # noqa: E402
                    set_player_seconds, tell)


def current_path():
    return ask({"cmd": "get_play_status"}).get("path")


def order_paths():
    return [s["path"] for s in ask({"cmd": "get_current_list"})["list"]]


class PlayOrderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(MUSIC, ignore_errors=True)
        cls.songs = make_songs(MUSIC, ["1.mp3", "2.mp3", "3.mp3"])
        for name in ["music_playlist.json", "music_favorite.json", "music_recent.json"]:
            if os.path.exists("/mnt/SDCARD/" + name):
                os.unlink("/mnt/SDCARD/" + name)
        install_player()
        # The player plays until it is ended, so only commands move on.
        set_player_seconds(None)
        cls.server = Server()
        ask({"cmd": "set_play_dir", "path": MUSIC})
        for path in reversed(cls.songs):
            tell({"cmd": "add_to_playlist", "path": path})

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        end_players()

    def started_with(self, count):
        """The song of the newest player once `count` players have started."""
        self.assertTrue(wait_for(lambda: len(player_starts()) >= count), "no player started")
        return player_starts()[-1]["args"][-1]

    def test_ends_of_the_order_wrap_in_order_and_shuffled(self):
        for mode in [0, 1]:
            for play, list_type in [("play_file_in_dir", 1), ("play_file_in_playlist", 4)]:
                with self.subTest(mode=mode, list=play):
                    tell({"cmd": "set_play_mode", "mode": mode})
                    tell({"cmd": play, "path": self.songs[0]})
                    self.assertEqual(ask({"cmd": "get_current_list_type"}), {"listtype": list_type})
                    order = order_paths()
                    self.assertEqual(sorted(order), self.songs)
                    if mode == 0:
                        self.assertEqual(order, self.songs)
                    # Playing from the folder shuffles anew, so walk to the end.
                    for _ in range(len(order) - 1 - order.index(current_path())):
                        tell({"cmd": "next"})
                    self.assertEqual(current_path(), order[-1])
                    starts = len(player_starts())
                    tell({"cmd": "next"})
                    self.assertEqual(current_path(), order[0])
                    self.assertEqual(self.started_with(starts + 1), order[0])
                    tell({"cmd": "previous"})
                    self.assertEqual(current_path(), order[-1])
                    self.assertEqual(self.started_with(starts + 2), order[-1])
                    tell({"cmd": "previous"})
                    self.assertEqual(current_path(), order[-2])
                    # The song stepped to heads the recent list.
                    self.assertEqual(ask({"cmd": "get_recent_list"})["list"][0]["path"], order[-2])

    def test_single_song_mode_repeats_the_current_song(self):
        tell({"cmd": "set_play_mode", "mode": 0})
        tell({"cmd": "play_file_in_dir", "path": self.songs[1]})
        tell({"cmd": "set_play_mode", "mode": 2})
        self.assertEqual(order_paths(), [])
        for step in ["next", "previous"]:
            with self.subTest(step):
                starts = len(player_starts())
                tell({"cmd": step})
                self.assertEqual(self.started_with(starts + 1), self.songs[1])
                self.assertEqual(current_path(), self.songs[1])
        # Back to the order: it is rebuilt from the list being played.
        tell({"cmd": "set_play_mode", "mode": 0})
        self.assertEqual(order_paths(), self.songs)
        tell({"cmd": "next"})
        self.assertEqual(current_path(), self.songs[2])

    def test_shuffle_keeps_every_song_once(self):
        tell({"cmd": "set_play_mode", "mode": 1})
        tell({"cmd": "play_file_in_dir", "path": self.songs[0]})
        seen = set()
        for _ in range(20):
            tell({"cmd": "set_play_mode", "mode": 1})
            order = order_paths()
            self.assertEqual(sorted(order), self.songs)
            seen.add(tuple(order))
        self.assertGreater(len(seen), 1)


class EmptyOrderTest(unittest.TestCase):
    def test_next_and_previous_without_an_order_do_nothing(self):
        install_player()
        server = Server()
        try:
            for mode in [0, 1, 2]:
                tell({"cmd": "set_play_mode", "mode": mode})
                tell({"cmd": "next"})
                tell({"cmd": "previous"})
            self.assertEqual(ask({"cmd": "get_play_status"}), {"ret": -1})
            self.assertEqual(player_starts(), [])
        finally:
            server.stop()


if __name__ == "__main__":
    require_sandbox()
    unittest.main()
