// Host form of the virtual input devices. /dev/uinput is a plain file in the
// sandbox and answers no request, so the set-up a program asks for is kept
// here and written down when the device is created, every event is written
// down as it comes, and the device appears as a FIFO under /dev/input that
// carries the kernel's 24-byte events: keywatchd and the overlay in the same
// sandbox read it as they would read the virtual device on the console.
#include "platform/uinput.h"
#include "platform/host_state.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kMostDevices = 64;

// The record of a device's events, <state>/uinput/<name>.events: text lines
// in a mapped file, so recording a frame's events costs no system call. The
// file grows a step at a time and its text ends at the first NUL byte.
struct EventRecord {
    int fd = -1;
    char *map = nullptr;
    size_t mapped = 0;    // bytes of address space mapped
    size_t fileSize = 0;
    size_t used = 0;
};
constexpr size_t kRecordStep = 1 << 20;
constexpr size_t kFirstRecordMapping = 64 << 20;

struct HostDevice {
    std::vector<std::string> setup;  // lines of the set-up, in the order asked
    std::string name;                // the device's file name once created
    EventRecord record;
    int fifoFd = -1;                 // held open for reading and writing
    bool created = false;
};

std::mutex gDevicesMutex;
std::map<int, HostDevice> gDevices;

std::string stateFile(const std::string &folder, const std::string &name, const char *suffix)
{
    return std::string(PLATFORM_HOST_STATE_DIR "/") + folder + "/" + name + suffix;
}

std::string firstLine(const std::string &path)
{
    std::string text;
    if (FILE *fp = fopen(path.c_str(), "re")) {
        char line[256];
        if (fgets(line, sizeof line, fp)) {
            line[strcspn(line, "\r\n")] = '\0';
            text = line;
        }
        fclose(fp);
    }
    return text;
}

// Replaced whole through a rename, so a reader never sees half a name.
bool writeWhole(const std::string &path, const std::string &text)
{
    std::string temporary = path + ".tmp";
    FILE *fp = fopen(temporary.c_str(), "we");
    if (!fp)
        return false;
    bool ok = fwrite(text.data(), 1, text.size(), fp) == text.size();
    ok = fclose(fp) == 0 && ok;
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// A device of the same name left by an earlier run of the program is made
// again under its old file (the console would give it a fresh number, but
// a reader here keeps its FIFO open); otherwise the first free event number.
std::string chooseDeviceFile(const std::string &deviceName)
{
    std::string firstFree;
    for (int i = 0; i < kMostDevices; ++i) {
        std::string file = "event" + std::to_string(i);
        struct stat st;
        if (lstat(("/dev/input/" + file).c_str(), &st) != 0) {
            if (firstFree.empty())
                firstFree = file;
            continue;
        }
        if (S_ISFIFO(st.st_mode) && access(stateFile("uinput", file, ".setup").c_str(), F_OK) == 0 &&
            firstLine(stateFile("evdev", file, ".name")) == deviceName)
            return file;
    }
    return firstFree;
}

bool openRecord(EventRecord &record, const std::string &path)
{
    record.fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (record.fd < 0)
        return false;
    void *map = MAP_FAILED;
    if (ftruncate(record.fd, kRecordStep) == 0)
        map = mmap(nullptr, kFirstRecordMapping, PROT_READ | PROT_WRITE, MAP_SHARED, record.fd, 0);
    if (map == MAP_FAILED) {
        close(record.fd);
        record.fd = -1;
        return false;
    }
    record.map = static_cast<char *>(map);
    record.mapped = kFirstRecordMapping;
    record.fileSize = kRecordStep;
    record.used = 0;
    return true;
}

void closeRecord(EventRecord &record)
{
    if (record.map)
        munmap(record.map, record.mapped);
    if (record.fd >= 0)
        close(record.fd);
    record = EventRecord();
}

// Room for size more bytes: the file grows by a step (a system call a
// megabyte), the mapping doubles when the file outgrows it.
bool makeRoom(EventRecord &record, size_t size)
{
    if (record.used + size <= record.fileSize)
        return true;
    size_t grown = record.fileSize + kRecordStep;
    if (grown > record.mapped) {
        void *map = mmap(nullptr, record.mapped * 2, PROT_READ | PROT_WRITE, MAP_SHARED, record.fd, 0);
        if (map == MAP_FAILED)
            return false;
        munmap(record.map, record.mapped);
        record.map = static_cast<char *>(map);
        record.mapped *= 2;
    }
    if (ftruncate(record.fd, static_cast<off_t>(grown)) != 0)
        return false;
    record.fileSize = grown;
    return true;
}

// Decimal digits of the number at text, returning the end; stdio's
// formatting was most of the user time of a frame's record.
char *decimal(char *text, long long number)
{
    unsigned long long magnitude = number < 0 ? 0ULL - static_cast<unsigned long long>(number) : number;
    if (number < 0)
        *text++ = '-';
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0)
        *text++ = digits[--count];
    return text;
}

// "type code value\n" at line (room for 40 bytes); returns its length.
size_t eventLine(const struct input_event &event, char *line)
{
    char *end = decimal(line, event.type);
    *end++ = ' ';
    end = decimal(end, event.code);
    *end++ = ' ';
    end = decimal(end, event.value);
    *end++ = '\n';
    return static_cast<size_t>(end - line);
}

// A line goes in with its first byte last, so a reader that stops at the
// first NUL never sees part of a line.
bool appendLine(EventRecord &record, const char *line, size_t length)
{
    if (length == 0 || !makeRoom(record, length))
        return false;
    char *at = record.map + record.used;
    memcpy(at + 1, line + 1, length - 1);
    __atomic_store_n(at, line[0], __ATOMIC_RELEASE);
    record.used += length;
    return true;
}

// The FIFO is held open for reading and writing from its creation on, as a
// device node can always be opened: a program that opens it (SDL scanning
// the input devices) never blocks for want of a writer. Events nobody reads
// would pile up for the next reader to see; the FIFO holds a page of them,
// and once that is full what waits in it is dropped for the new ones, as the
// kernel's buffer of an event device keeps only the recent ones. Only a full
// FIFO costs more than its write.
constexpr int kFifoBytes = 4096;

void forward(HostDevice &device, const struct input_event *events, size_t count)
{
    if (device.fifoFd < 0)
        return;
    size_t size = count * sizeof *events;
    if (write(device.fifoFd, events, size) >= 0 || errno != EAGAIN)
        return;
    char scratch[kFifoBytes];
    while (read(device.fifoFd, scratch, sizeof scratch) > 0) {
    }
    ssize_t written = write(device.fifoFd, events, size);
    (void)written;  // more than the FIFO holds: dropped
}

HostDevice *deviceOf(int fd)
{
    auto it = gDevices.find(fd);
    if (it == gDevices.end()) {
        errno = EBADF;
        return nullptr;
    }
    return &it->second;
}
} // namespace

int uinput_open()
{
    int fd = open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::lock_guard<std::mutex> lock(gDevicesMutex);
    gDevices[fd] = HostDevice();
    return fd;
}

int uinput_enable(int fd, unsigned long type, int code)
{
    std::lock_guard<std::mutex> lock(gDevicesMutex);
    HostDevice *device = deviceOf(fd);
    if (!device)
        return -1;
    const char *what = type == UI_SET_EVBIT ? "event_type" : type == UI_SET_KEYBIT ? "key"
                     : type == UI_SET_ABSBIT ? "axis" : type == UI_SET_SWBIT ? "switch" : nullptr;
    if (!what || device->created) {
        errno = EINVAL;
        return -1;
    }
    device->setup.push_back(std::string(what) + " " + std::to_string(code));
    return 0;
}

int uinput_setup_device(int fd, const struct uinput_setup *setup)
{
    std::lock_guard<std::mutex> lock(gDevicesMutex);
    HostDevice *device = deviceOf(fd);
    if (!device)
        return -1;
    if (device->created || !setup) {
        errno = EINVAL;
        return -1;
    }
    char line[160];
    std::string name(setup->name, strnlen(setup->name, sizeof setup->name));
    device->setup.push_back("name " + name);
    snprintf(line, sizeof line, "id bus=0x%04x vendor=0x%04x product=0x%04x version=0x%04x", setup->id.bustype,
             setup->id.vendor, setup->id.product, setup->id.version);
    device->setup.push_back(line);
    device->setup.push_back("ff_effects_max " + std::to_string(setup->ff_effects_max));
    return 0;
}

int uinput_setup_axis(int fd, const struct uinput_abs_setup *axis)
{
    std::lock_guard<std::mutex> lock(gDevicesMutex);
    HostDevice *device = deviceOf(fd);
    if (!device)
        return -1;
    if (device->created || !axis) {
        errno = EINVAL;
        return -1;
    }
    char line[160];
    snprintf(line, sizeof line, "axis_range %u min=%d max=%d fuzz=%d flat=%d resolution=%d", axis->code,
             axis->absinfo.minimum, axis->absinfo.maximum, axis->absinfo.fuzz, axis->absinfo.flat,
             axis->absinfo.resolution);
    device->setup.push_back(line);
    return 0;
}

int uinput_create(int fd)
{
    std::lock_guard<std::mutex> lock(gDevicesMutex);
    HostDevice *device = deviceOf(fd);
    if (!device)
        return -1;
    std::string deviceName;
    for (const std::string &line : device->setup)
        if (line.compare(0, 5, "name ") == 0)
            deviceName = line.substr(5);
    if (device->created || deviceName.empty()) {
        errno = EINVAL;
        return -1;
    }
    mkdir(PLATFORM_HOST_STATE_DIR "/uinput", 0755);
    mkdir(PLATFORM_HOST_STATE_DIR "/evdev", 0755);
    std::string file = chooseDeviceFile(deviceName);
    if (file.empty()) {
        errno = ENOSPC;
        return -1;
    }
    // The name goes down before the FIFO appears: a reader that sees the new
    // device file (keywatchd through inotify) asks its name at once.
    std::string text;
    for (const std::string &line : device->setup)
        text += line + "\n";
    if (!writeWhole(stateFile("uinput", file, ".setup"), text) ||
        !writeWhole(stateFile("evdev", file, ".name"), deviceName + "\n"))
        return -1;
    std::string fifo = "/dev/input/" + file;
    if (access(fifo.c_str(), F_OK) != 0 && mkfifo(fifo.c_str(), 0660) != 0)
        return -1;
    if (!openRecord(device->record, stateFile("uinput", file, ".events")))
        return -1;
    device->fifoFd = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (device->fifoFd < 0) {
        closeRecord(device->record);
        return -1;
    }
    // A kernel that keeps its own size drops after more, which is all.
    fcntl(device->fifoFd, F_SETPIPE_SZ, kFifoBytes);
    device->name = file;
    device->created = true;
    return 0;
}

int uinput_write_events(int fd, const struct input_event *events, size_t count)
{
    std::lock_guard<std::mutex> lock(gDevicesMutex);
    HostDevice *device = deviceOf(fd);
    if (!device)
        return -1;
    if (!device->created || !events) {
        errno = EINVAL;
        return -1;
    }
    for (size_t i = 0; i < count; ++i) {
        char line[40];
        size_t length = eventLine(events[i], line);
        if (!appendLine(device->record, line, length))
            return -1;
    }
    forward(*device, events, count);
    return static_cast<int>(count * sizeof *events);
}

int uinput_close(int fd)
{
    std::lock_guard<std::mutex> lock(gDevicesMutex);
    auto it = gDevices.find(fd);
    if (it != gDevices.end()) {
        closeRecord(it->second.record);
        if (it->second.fifoFd >= 0)
            close(it->second.fifoFd);
        gDevices.erase(it);
    }
    return close(fd);
}
