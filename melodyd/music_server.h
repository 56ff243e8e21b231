#pragma once
// The server's accept loop: takes connections while there is room for them,
// backs off when the system has no descriptors or memory to give, and ends
// at the first connection after the quit flag appears or on SIGTERM or SIGINT.

// Blocks SIGTERM and SIGINT so that the accept loop takes them in turn; to
// be called before any thread starts, as threads inherit the mask.
void music_server_block_signals();

// Serves the listening socket until the server is to end.
void music_server_run(int server);
