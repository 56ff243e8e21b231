/*
 * Opens a serial port and sets its line parameters in two separate steps. The configuring step
 * reads the port's current attributes, edits a local copy and applies it at the very end, so
 * settings it doesn't touch carry over. Notes go through one printer shared by the whole program,
 * while system call errors go to perror.
 */
#include "common/uart_setup.h"

#include "platform/serial.h"

#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <termios.h>

namespace {
void printToStdout(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
}

UartNotePrinter sNotePrinter = printToStdout;

struct SpeedEntry {
    int baud;
    speed_t code;
};
const SpeedEntry kSpeeds[] = {{115200, B115200}, {19200, B19200}, {9600, B9600}, {4800, B4800},
                              {2400, B2400},     {1200, B1200},   {300, B300}};
} // namespace

void orvani_uart_set_note_printer(UartNotePrinter printer)
{
    // Null brings back standard output, so the pointer can be called without a check.
    sNotePrinter = printer ? printer : printToStdout;
}

int orvani_uart_open(const char *path)
{
    // Non-blocking so that a port with carrier detect cannot hang the open.
    int fd = serial_open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        perror("Can't Open Serial Port");
        return -1;
    }
    // Clears O_NONBLOCK again now that the open is done, so later reads wait for data. The access
    // mode can't be changed this way, and close-on-exec is a descriptor flag, so both stay.
    if (fcntl(fd, F_SETFL, 0) < 0) {
        sNotePrinter("fcntl failed!\n");
        serial_close(fd);
        return -1;
    }
    sNotePrinter("fd=%d\n", fd);
    return fd;
}

int orvani_uart_set(int fd, int speed, int flowControl, int dataBits, int stopBits, int parity)
{
    struct termios options;
    if (serial_get_attributes(fd, &options) != 0) {
        perror("SetupSerial 1");
        return -1;
    }
    for (const SpeedEntry &entry : kSpeeds) {
        if (entry.baud == speed) {
            cfsetispeed(&options, entry.code);
            cfsetospeed(&options, entry.code);
            break;
        }
    }

    bool softwareFlow = false;
    switch (flowControl) {
    case 0:
        options.c_cflag &= ~CRTSCTS;
        break;
    case 1:
        options.c_cflag |= CRTSCTS;
        break;
    case 2:
        options.c_cflag &= ~CRTSCTS;
        softwareFlow = true;
        break;
    default:
        break;
    }
    options.c_cflag |= CLOCAL | CREAD;
    // The size is a field of several bits, so the old value must be cleared before a new one is
    // ORed in; otherwise CS7 over an earlier CS8 would stay CS8.
    options.c_cflag &= ~CSIZE;

    switch (dataBits) {
    case 5: options.c_cflag |= CS5; break;
    case 6: options.c_cflag |= CS6; break;
    case 7: options.c_cflag |= CS7; break;
    case 8: options.c_cflag |= CS8; break;
    default:
        fprintf(stderr, "Unsupported data size\n");
        return -1;
    }

    switch (parity) {
    case 'n':
    case 'N':
        options.c_cflag &= ~PARENB;
        options.c_iflag &= ~INPCK;
        break;
    case 'o':
    case 'O':
        options.c_cflag |= PARENB | PARODD;
        options.c_iflag |= INPCK;
        break;
    case 'e':
    case 'E':
        options.c_cflag |= PARENB;
        options.c_cflag &= ~PARODD;
        options.c_iflag |= INPCK;
        break;
    case 's':
    case 'S':
        options.c_cflag &= ~PARENB;
        // The stop bit switch runs after this one and has the final say on CSTOPB.
        options.c_cflag &= ~CSTOPB;
        break;
    default:
        fprintf(stderr, "Unsupported parity\n");
        return -1;
    }

    switch (stopBits) {
    case 1: options.c_cflag &= ~CSTOPB; break;
    case 2: options.c_cflag |= CSTOPB; break;
    default:
        fprintf(stderr, "Unsupported stop bits\n");
        return -1;
    }

    // Binary data must pass unaltered: ICANON would hold bytes back until a line ends, ISTRIP
    // would turn 0xFF into 0x7F, ICRNL would turn 0x0D into 0x0A, and IXON would swallow 0x11 and
    // 0x13.
    options.c_lflag &= ~(ISIG | ICANON | ECHO | ECHOE);
    options.c_oflag &= ~(OPOST | ONLCR | OCRNL);
    options.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    // Software flow control needs XON/XOFF honoured on the way in and sent
    // on the way out; raw mode otherwise leaves both off.
    if (softwareFlow)
        options.c_iflag |= IXON | IXOFF;
    // A read returns as soon as one byte is there.
    options.c_cc[VTIME] = 1;
    options.c_cc[VMIN] = 1;

    // First call that changes the port; every earlier return has only dropped the local copy.
    if (serial_flush_and_apply(fd, &options) != 0) {
        perror("com set error!");
        return -1;
    }
    return 0;
}
