#pragma once
// The files and names the music server shares with its clients, the player
// and the other daemons.

#define MUSIC_SOCKET_NAME "musicservice"
#define MUSIC_QUIT_FLAG "/tmp/melodyd_quit"
#define MUSIC_TMP_FOLDER "/tmp/orvani_music"

#define PLAYER_PROGRAM "/usr/orvani/bin/mplayer"
#define PLAYER_FIFO "/tmp/orvani_music/cmd"
#define PLAYER_STATUS_FILE "/tmp/orvani_music/status"
// The process id of the player this server runs, so that a server started
// after one that died can end the player it left.
#define PLAYER_PID_FILE "/tmp/orvani_music/player.pid"

#define TAG_READER_PROGRAM "/usr/bin/ffprobe"
#define COVER_EXTRACTOR_PROGRAM "/usr/bin/ffmpeg"
#define SONG_INFO_FILE "/tmp/orvani_music/music_info.txt"
#define SONG_COVER_FILE "/tmp/orvani_music/music_cover.png"

#define SONG_LIST_RECENT_FILE "/mnt/SDCARD/music_recent.json"
#define SONG_LIST_FAVORITE_FILE "/mnt/SDCARD/music_favorite.json"
#define SONG_LIST_PLAYLIST_FILE "/mnt/SDCARD/music_playlist.json"
#define SDCARD_PREFIX "/mnt/SDCARD/"

#define SUSPEND_FLAG "/tmp/system_suspend"
#define STAY_ALIVE_FLAG "/tmp/stay_alive"
#define BT_AUDIO_FLAG "/tmp/btdev_addr"
