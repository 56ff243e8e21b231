#include "deskui/network/model/bt_result_stream.h"

#include "common/text_cut.h"

#include <cjson/cJSON.h>
#include <cstring>

namespace {
std::string member(const cJSON *object, const char *name, size_t max, bool *present = nullptr)
{
    const cJSON *item = cJSON_GetObjectItemCaseSensitive(object, name);
    if (present)
        *present = cJSON_IsString(item);
    if (!cJSON_IsString(item) || !item->valuestring)
        return std::string();
    std::string text = item->valuestring;
    cutUtf8(text, max);
    return text;
}

void readDevice(const cJSON *object, device_info_t *device)
{
    device->address = member(object, "addr", kBtAddressMax);
    device->icon = member(object, "icon", kBtIconMax);
    device->name = member(object, "name", kBtNameMax);
    device->rssi = member(object, "rssi", kBtRssiMax);
    device->theclass = member(object, "theclass", kBtClassMax);
}

BtResultKind kindOf(const std::string &func)
{
    const struct {
        const char *prefix;
        BtResultKind kind;
    } kinds[] = {{"scan", BT_RESULT_SCAN},       {"check", BT_RESULT_CHECK}, {"info", BT_RESULT_INFO},
                 {"connect", BT_RESULT_CONNECT}, {"ping", BT_RESULT_PING},   {"remove", BT_RESULT_REMOVE},
                 {"getdevs", BT_RESULT_GETDEVS}};
    // A prefix match: "connected" also gives BT_RESULT_CONNECT, while a func shorter than the
    // prefix matches nothing.
    for (const auto &k : kinds)
        if (func.compare(0, strlen(k.prefix), k.prefix) == 0)
            return k.kind;
    return BT_RESULT_OTHER;
}
} // namespace

void BtResultStream::clear()
{
    mBuffer.clear();
    mDepth = 0;
    mInString = mEscaped = mDropping = false;
}

// Strings and their escapes are skipped, so a brace inside a name does not
// count.
std::vector<std::string> BtResultStream::feed(const char *bytes, size_t length)
{
    std::vector<std::string> objects;
    for (size_t i = 0; i < length; ++i) {
        const char c = bytes[i];
        if (mDepth == 0) {
            if (c != '{')
                continue; // between objects
            mBuffer.assign(1, c);
            mDepth = 1;
            continue;
        }
        const size_t run = i;
        // Take the bytes up to the object's end (or the read's) in one piece.
        for (; i < length; ++i) {
            const char d = bytes[i];
            if (mInString) {
                if (mEscaped)
                    mEscaped = false;
                else if (d == '\\')
                    mEscaped = true;
                else if (d == '"')
                    mInString = false;
            } else if (d == '"') {
                mInString = true;
            } else if (d == '{') {
                ++mDepth;
            } else if (d == '}' && --mDepth == 0) {
                break;
            }
        }
        const size_t taken = (i < length ? i + 1 : length) - run;
        if (!mDropping && mBuffer.size() + taken > kMaxObject) {
            // Too long to be a result. Its inner objects are no results
            // either: the scan goes on to its end.
            mDropping = true;
            mBuffer.clear();
            mBuffer.shrink_to_fit();
        }
        if (!mDropping)
            mBuffer.append(bytes + run, taken);
        if (mDepth == 0) {
            if (!mDropping)
                objects.push_back(mBuffer);
            clear();
        }
    }
    return objects;
}

bool parseBtResult(const std::string &text, BtResult *result)
{
    *result = BtResult();
    cJSON *object = cJSON_ParseWithLength(text.data(), text.size());
    if (!cJSON_IsObject(object)) {
        cJSON_Delete(object);
        return false;
    }
    result->kind = kindOf(member(object, "func", 64));
    readDevice(object, &result->device);
    member(object, "addr", kBtAddressMax, &result->hasAddress);
    const cJSON *connected = cJSON_GetObjectItemCaseSensitive(object, "connected");
    // Only a JSON number counts: with true or false hasConnected stays false and the device reads
    // as not connected.
    result->hasConnected = cJSON_IsNumber(connected);
    result->device.connected = result->hasConnected && connected->valuedouble != 0;
    const cJSON *error = cJSON_GetObjectItemCaseSensitive(object, "error");
    result->hasError = error != nullptr;
    result->error = member(object, "error", 255);
    const cJSON *devices = cJSON_GetObjectItemCaseSensitive(object, "devices");
    result->hasDevices = cJSON_IsArray(devices);
    const cJSON *entry;
    if (result->hasDevices) {
        cJSON_ArrayForEach(entry, devices)
        {
            if (!cJSON_IsObject(entry))
                continue;
            device_info_t device;
            readDevice(entry, &device);
            // The entries' own state is not read; each takes the single "connected" of the whole
            // result.
            device.connected = result->device.connected;
            result->devices.push_back(device);
        }
    }
    cJSON_Delete(object);
    return true;
}
