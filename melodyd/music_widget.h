#pragma once
// The quick menu's music widget as the server starts and stops it: the
// command thread on the widget's FIFO, the canvas, the skin and the frame
// loop.

// After the music folder exists and before the suspend watcher starts.
void music_widget_start();
// After the listening socket is closed.
void music_widget_stop();
