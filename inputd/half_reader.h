#pragma once
// The two frame reader threads, one per controller half: the right half on
// /dev/ttyS3, the left on /dev/ttyS4. Each runs until the process ends.
void orvani_poll_thread_left();
void orvani_poll_thread_right();
