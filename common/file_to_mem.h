#pragma once
// Reads a whole file into the caller's buffer: at most capacity - 1 bytes,
// followed by a zero byte. Returns the number of bytes read; 0 with the
// buffer untouched when the file cannot be opened.
int fileToMem(const char *path, char *buffer, int capacity);
