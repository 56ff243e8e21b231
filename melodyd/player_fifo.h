#pragma once
// Words for the running player, written into its command FIFO, and the one
// word kept for a retry when the player could not take it.
#include <string>

// Writes the word without waiting for a reader. 0 when it was written, -1
// when it was not (no reader, not writable within 50 ms, write failed).
int write_to_fifo(const char *word);

void player_fifo_set_pending(const char *word);
void player_fifo_clear_pending();
// The pending word, cleared; empty when there is none.
std::string player_fifo_take_pending();
