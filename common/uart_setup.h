#pragma once
// Opening a serial port and putting it into raw mode with a speed and a
// character format. The stick daemon and the menu's stick calibration both
// read the two controller halves this way, at 19200 baud 8N1.

// Opens the port for reading and writing, not as the controlling terminal;
// later reads block. Returns the descriptor, or -1 after a message.
int orvani_uart_open(const char *path);

// Configures the port: speed (115200, 19200, 9600, 4800, 2400, 1200 or 300;
// another keeps the port's speed), flow control (0 none, 1 RTS/CTS, 2
// XON/XOFF), 5 to 8 data bits, 1 or 2 stop bits, parity 'N', 'O', 'E' or 'S'
// in either case. Returns 0, or -1 after a message with the port unchanged
// and still open.
int orvani_uart_set(int fd, int speed, int flowControl, int dataBits, int stopBits, int parity);

// Where the two routines print their notes ("fd=%d\n", "fcntl failed!"):
// standard output unless a program routes them to its log. Failures of
// system calls always go to standard error.
typedef void (*UartNotePrinter)(const char *format, ...);
void orvani_uart_set_note_printer(UartNotePrinter printer);
