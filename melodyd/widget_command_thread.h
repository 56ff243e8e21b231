#pragma once
// The widget's command thread: reads the quick menu's key words from the
// widget's FIFO, moves the focus and sends playback commands through the
// server's own socket.

// Makes the FIFO, opens it (without waiting for the overlay) and starts the
// thread. 0, or -1 when there is no FIFO to read.
int widget_command_start(const char *path);
// Stops and joins the thread; at most one wait of 100 ms.
void widget_command_stop();

// Carries out what a key word asks of playback (widget_keys.h).
void widget_command_act(int action);
