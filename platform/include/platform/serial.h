#pragma once
#include <sys/types.h>
#include <termios.h>

// The console's serial ports (the two controller halves). The device form
// talks to the UART driver; the host form works on the pseudo-terminals that
// stand for the ports in the sandbox, records every set-up applied to a port
// under <state>/serial/<port name>.setup, and counts the reads that returned
// data in <state>/serial/<port name>.reads (two little-endian 64-bit words:
// reads, bytes), so a test can see how a program configured the port and
// when it has taken what was written. Every call returns what its POSIX
// counterpart does (-1 with errno set on failure).

int serial_open(const char *path, int flags);
int serial_get_attributes(int fd, struct termios *attributes);
// Discards unread input, then applies the attributes at once.
int serial_flush_and_apply(int fd, const struct termios *attributes);
ssize_t serial_read(int fd, void *buffer, size_t size);
int serial_close(int fd);
