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
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kMostDevices = 64;

struct HostDevice {
    std::vector<std::string> setup;  // lines of the set-up, in the order asked
    std::string name;                // the device's file name once created
    int recordFd = -1;               // <state>/uinput/<name>.events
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

// The FIFO is held open for reading and writing from its creation on, as a
// device node can always be opened: a program that opens it (SDL scanning
// the input devices) never blocks for want of a writer. Events nobody reads
// would pile up for the next reader to see; past what a reader that reads
// at all leaves waiting, they are dropped, as the kernel's buffer of an
// event device keeps only the recent ones.
constexpr int kStaleBytes = 4096;

void forward(HostDevice &device, const struct input_event *events, size_t count)
{
    if (device.fifoFd < 0)
        return;
    int waiting = 0;
    if (ioctl(device.fifoFd, FIONREAD, &waiting) == 0 && waiting > kStaleBytes) {
        char scratch[4096];
        while (read(device.fifoFd, scratch, sizeof scratch) > 0) {
        }
    }
    ssize_t written = write(device.fifoFd, events, count * sizeof *events);
    (void)written;  // a full FIFO drops the events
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
    device->recordFd = open(stateFile("uinput", file, ".events").c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (device->recordFd < 0)
        return -1;
    device->fifoFd = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (device->fifoFd < 0) {
        close(device->recordFd);
        device->recordFd = -1;
        return -1;
    }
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
    // One line per event, all in one write; written in parts when there are
    // more than the buffer holds.
    char lines[2048];
    size_t used = 0;
    for (size_t i = 0; i < count; ++i) {
        if (used + 40 > sizeof lines) {
            if (write(device->recordFd, lines, used) != static_cast<ssize_t>(used))
                return -1;
            used = 0;
        }
        used += static_cast<size_t>(snprintf(lines + used, sizeof lines - used, "%u %u %d\n", events[i].type,
                                             events[i].code, events[i].value));
    }
    if (used > 0 && write(device->recordFd, lines, used) != static_cast<ssize_t>(used))
        return -1;
    forward(*device, events, count);
    return static_cast<int>(count * sizeof *events);
}

int uinput_close(int fd)
{
    std::lock_guard<std::mutex> lock(gDevicesMutex);
    auto it = gDevices.find(fd);
    if (it != gDevices.end()) {
        if (it->second.recordFd >= 0)
            close(it->second.recordFd);
        if (it->second.fifoFd >= 0)
            close(it->second.fifoFd);
        gDevices.erase(it);
    }
    return close(fd);
}
