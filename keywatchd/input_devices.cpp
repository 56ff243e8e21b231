/*
 * Keeps the set of open input devices and turns their bytes into events. devices_init creates
 * entry 0, which devices_watch_folder needs; scans and notifications then add devices through
 * add_input_device. sEntries and sDevices run in parallel, with the same index naming the same
 * device in both. devices_read_events cuts the stream into events, and dispatch records held keys
 * before passing each one on. Removals go through removeAt, which first reports keys still down to
 * the lost-key handler, if one is set.
 */
#include "input_devices.h"

#include "common/logger.h"
#include "platform/evdev.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The 64-bit layout: seconds and microseconds of 8 bytes each, then type,
// code and value.
constexpr size_t kEventSize = 24;
constexpr size_t kTextSize = 80;
constexpr int kEventKey = 1;
constexpr int kEventAbsolute = 3;
// Key codes the kernel defines (KEY_MAX is 0x2ff).
constexpr int kKeyCodes = 0x300;
// 0x300 codes at 64 to a word make 12 words, one bit per code.
constexpr int kHeldWords = kKeyCodes / 64;

struct InputDevice {
    char *path;
    // A FIFO may hand over part of an event; it waits here for the rest.
    unsigned char partial[kEventSize];
    // Between calls this is 0 to 23, always less than one whole event.
    size_t partialLength;
    // The keys (and triggers, as L2 and R2) this device holds down, so that
    // they can be released when it goes.
    uint64_t held[kHeldWords];
};

struct pollfd *sEntries = nullptr;
InputDevice *sDevices = nullptr;
int sCount = 0;
int sCapacity = 0;
LostKeyHandler sLostKey = nullptr;

void setHeld(InputDevice &device, int code, bool down)
{
    if (code <= 0 || code >= kKeyCodes)
        return;
    // Code 313 lands in word 4, bit 57, since 4 * 64 + 57 = 313.
    uint64_t bit = uint64_t{1} << (code % 64);
    if (down)
        device.held[code / 64] |= bit;
    else
        device.held[code / 64] &= ~bit;
}

// Triggers arrive as axis values, so crossing the threshold stands in for press and release: 129
// is held, 128 is not. For a key any nonzero value, such as a repeat, counts as down.
void noteHeld(InputDevice &device, int type, int code, int value)
{
    if (type == kEventKey)
        setHeld(device, code, value != 0);
    else if (type == kEventAbsolute && code == 2)
        setHeld(device, INPUT_KEY_L2, value > INPUT_TRIGGER_PRESSED);
    else if (type == kEventAbsolute && code == 5)
        setHeld(device, INPUT_KEY_R2, value > INPUT_TRIGGER_PRESSED);
}

// The releases of a vanished device never come: its keys are let go here.
void releaseHeld(InputDevice &device)
{
    for (int word = 0; word < kHeldWords; ++word) {
        while (device.held[word] != 0) {
            int bit = __builtin_ctzll(device.held[word]);
            // Clears the lowest set bit, the one just found: 0b1100 becomes 0b1000. This happens
            // before the handler is called, and the loop ends when the word is 0.
            device.held[word] &= device.held[word] - 1;
            int code = word * 64 + bit;
            oprintf("release key %d of %s\n", code, device.path);
            if (sLostKey)
                sLostKey(code);
        }
    }
}

// Makes room for one more entry; the capacity goes 8, 16, 32. sCapacity rises only after both
// arrays have grown, so a failure halfway leaves the old capacity valid and a later call tries
// again. Growing can move the arrays, which makes pointers from devices_poll_entries stale.
bool grow()
{
    if (sCount < sCapacity)
        return true;
    int capacity = sCapacity ? sCapacity * 2 : 8;
    auto *entries = static_cast<struct pollfd *>(realloc(sEntries, sizeof *sEntries * capacity));
    if (!entries)
        return false;
    sEntries = entries;
    auto *devices = static_cast<InputDevice *>(realloc(sDevices, sizeof *sDevices * capacity));
    if (!devices)
        return false;
    sDevices = devices;
    sCapacity = capacity;
    return true;
}

// Takes over fd and path, which removeAt closes and frees. grow must have succeeded just before,
// as there is no check for room here.
void append(int fd, char *path)
{
    sEntries[sCount].fd = fd;
    sEntries[sCount].events = POLLIN;
    sEntries[sCount].revents = 0;
    sDevices[sCount].path = path;
    sDevices[sCount].partialLength = 0;
    memset(sDevices[sCount].held, 0, sizeof sDevices[sCount].held);
    ++sCount;
}

void removeAt(int index)
{
    // Comes first because the release log still needs the path.
    releaseHeld(sDevices[index]);
    close(sEntries[index].fd);
    free(sDevices[index].path);
    // With 5 entries and index 2, the 2 entries behind it move down.
    int after = sCount - index - 1;
    memmove(&sEntries[index], &sEntries[index + 1], sizeof *sEntries * after);
    memmove(&sDevices[index], &sDevices[index + 1], sizeof *sDevices * after);
    --sCount;
}

void readText(int (*query)(int, char *, size_t), int fd, char *text)
{
    if (query(fd, text, kTextSize) != 0)
        text[0] = '\0';
}

bool isFolder(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void dispatch(InputDevice &device, const unsigned char *event, InputEventHandler handle)
{
    uint16_t type, code;
    int32_t value;
    // The fields follow 16 bytes of time: type at 16, code at 18, value at 20.
    memcpy(&type, event + 16, sizeof type);
    memcpy(&code, event + 18, sizeof code);
    memcpy(&value, event + 20, sizeof value);
    noteHeld(device, type, code, value);
    handle(type, code, value);
}
} // namespace

void devices_set_lost_key_handler(LostKeyHandler lost)
{
    sLostKey = lost;
}

void devices_forget_held_keys()
{
    for (int i = 1; i < sCount; ++i)
        memset(sDevices[i].held, 0, sizeof sDevices[i].held);
}

int devices_init()
{
    int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0 || !grow()) {
        fprintf(stderr, "could not start device notification, %s\n", strerror(errno));
        if (fd >= 0)
            close(fd);
        return -1;
    }
    append(fd, nullptr);
    return 0;
}

int devices_watch_folder()
{
    if (inotify_add_watch(sEntries[0].fd, INPUT_DIR, IN_CREATE | IN_DELETE) < 0) {
        fprintf(stderr, "could not add watch for %s, %s\n", INPUT_DIR, strerror(errno));
        return -1;
    }
    return 0;
}

int add_input_device(const char *path, int flags)
{
    // Non-blocking so that one pass can empty the device's queue.
    int fd = open(path, O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (flags & NOTIFY_PRINT_ERRORS)
            fprintf(stderr, "could not open %s, %s\n", path, strerror(errno));
        return -1;
    }
    int version;
    // Nodes that do not answer the version and id queries are closed again and stay out of the
    // set.
    if (evdev_get_driver_version(fd, &version) != 0) {
        if (flags & NOTIFY_PRINT_ERRORS)
            fprintf(stderr, "could not get driver version for %s, %s\n", path, strerror(errno));
        close(fd);
        return -1;
    }
    EvdevId id;
    if (evdev_get_id(fd, &id) != 0) {
        if (flags & NOTIFY_PRINT_ERRORS)
            fprintf(stderr, "could not get driver id for %s, %s\n", path, strerror(errno));
        close(fd);
        return -1;
    }
    char name[kTextSize], location[kTextSize], uniqueId[kTextSize];
    readText(evdev_get_name, fd, name);
    readText(evdev_get_phys, fd, location);
    readText(evdev_get_uniq, fd, uniqueId);

    char *copy = strdup(path);
    // Until append takes them over, the copy and the descriptor must be released here; free
    // accepts a null copy.
    if (!copy || !grow()) {
        fprintf(stderr, "out of memory\n");
        free(copy);
        close(fd);
        return -1;
    }
    append(fd, copy);
    if (flags & NOTIFY_LOG_CHANGES)
        oprintf("add device %d: %s\n", sCount - 1, path);
    if (flags & NOTIFY_LOG_NAME)
        oprintf("  name:     \"%s\"\n", name);
    return 0;
}

int remove_input_device(const char *path, int flags)
{
    // Starts at 1 because entry 0 has a null path, which strcmp must not get.
    for (int i = 1; i < sCount; ++i) {
        if (strcmp(sDevices[i].path, path) != 0)
            continue;
        if (flags & NOTIFY_LOG_CHANGES)
            oprintf("remove device %d: %s\n", i, path);
        removeAt(i);
        return 0;
    }
    if (flags & NOTIFY_PRINT_ERRORS)
        fprintf(stderr, "remote device: %s not found\n", path);
    return -1;
}

int scan_input_dir()
{
    DIR *dir = opendir(INPUT_DIR);
    if (!dir)
        return -1;
    char path[4096];
    while (struct dirent *entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        snprintf(path, sizeof path, "%s/%s", INPUT_DIR, entry->d_name);
        // Some file systems give no entry type, so stat decides for those.
        if (entry->d_type == DT_DIR || (entry->d_type == DT_UNKNOWN && isFolder(path)))
            continue;
        if (add_input_device(path, NOTIFY_ALL) != 0)
            fprintf(stderr, "open device %s fail\n", path);
    }
    closedir(dir);
    return 0;
}

int read_notify(int fd, int flags)
{
    oprintf("read_notify\n");
    oprintf("%s %d %d\n", INPUT_DIR, fd, flags);
    alignas(struct inotify_event) char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < static_cast<ssize_t>(sizeof(struct inotify_event))) {
        // The descriptor is non-blocking, so finding nothing to read is no failure.
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return 0;
        fprintf(stderr, "could not get event, %s\n", strerror(errno));
        return 1;
    }
    oprintf("got %d bytes of event information\n", static_cast<int>(n));
    char path[4096];
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= n;) {
        auto *record = reinterpret_cast<const struct inotify_event *>(buffer + at);
        // len includes the padding after the name. at moves on before the checks, so the continue
        // below goes to the next record.
        at += sizeof(struct inotify_event) + record->len;
        if (at > n)
            break;
        // Sub-folders (by-id, by-path) are no devices.
        if (record->len == 0 || record->name[0] == '\0' || (record->mask & IN_ISDIR))
            continue;
        snprintf(path, sizeof path, "%s/%s", INPUT_DIR, record->name);
        if (record->mask & IN_CREATE)
            add_input_device(path, flags);
        else
            remove_input_device(path, flags);
    }
    return 0;
}

struct pollfd *devices_poll_entries(int *count)
{
    *count = sCount;
    return sEntries;
}

int devices_read_events(int index, InputEventHandler handle)
{
    // This reference holds only while handle leaves the device set unchanged: grow can move the
    // array and removeAt shifts it.
    InputDevice &device = sDevices[index];
    unsigned char buffer[kEventSize * 64];
    size_t have = device.partialLength;
    memcpy(buffer, device.partial, have);
    for (;;) {
        ssize_t n = read(sEntries[index].fd, buffer + have, sizeof buffer - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // A read of 0 is end of file and counts as failure like an error; an empty queue leaves
        // the loop above instead.
        if (n <= 0) {
            fprintf(stderr, "could not get event\n");
            return -1;
        }
        have += static_cast<size_t>(n);
        // With 30 bytes, whole is 24: one event is dispatched and 6 bytes move to the front for
        // the next read to extend. At most 23 stay, so the read has room.
        size_t whole = have - have % kEventSize;
        for (size_t at = 0; at < whole; at += kEventSize)
            dispatch(device, buffer + at, handle);
        memmove(buffer, buffer + whole, have - whole);
        have -= whole;
    }
    memcpy(device.partial, buffer, have);
    device.partialLength = have;
    return 0;
}

void devices_drop(int index)
{
    oprintf("drop device %d: %s\n", index, sDevices[index].path);
    removeAt(index);
}
