// melodyd: the music server. Serves the music request protocol on its local
// socket, keeps the song lists and runs the outside player.
#include "music_connection.h"
#include "music_paths.h"
#include "music_server.h"
#include "music_socket.h"
#include "music_widget.h"
#include "playback.h"
#include "song_list.h"
#include "suspend_watch.h"

#include "common/logger.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void makeFolders(const char *path)
{
    std::string folder = path;
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0755);
    mkdir(folder.c_str(), 0755);
}
} // namespace

int main()
{
    // Peers and the player may go away while we write to them.
    signal(SIGPIPE, SIG_IGN);
    music_server_block_signals();
    initLogger(1);

    int server = music_socket_listen();
    if (server < 0) {
        oprintf("socket error.\n");
        return 1;
    }
    song_list_load_all();
    makeFolders(MUSIC_TMP_FOLDER);
    music_widget_start();
    playback_end_leftover_player();
    suspend_watch_start();

    music_server_run(server);
    close(server);
    music_widget_stop();
    // The player must not outlive its server, or the next one plays a
    // second song over it.
    playback_shutdown();
    fflush(stdout);
    // Connection and play threads are detached and may still be using the
    // lists; ending here skips the destructors they would race with.
    _exit(0);
}
