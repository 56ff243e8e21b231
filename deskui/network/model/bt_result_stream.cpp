#include "deskui/network/model/bt_result_stream.h"

#include <cjson/cJSON.h>
#include <cstring>

namespace {
// The end of the object starting at start (its closing brace + 1), or 0
// while it is not complete; strings and their escapes are skipped, so a
// brace inside a name does not count.
size_t objectEnd(const std::string &text, size_t start)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = start; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            return i + 1;
    }
    return 0;
}

std::string member(const cJSON *object, const char *name, size_t max, bool *present = nullptr)
{
    const cJSON *item = cJSON_GetObjectItemCaseSensitive(object, name);
    if (present)
        *present = cJSON_IsString(item);
    if (!cJSON_IsString(item) || !item->valuestring)
        return std::string();
    std::string text = item->valuestring;
    return text.size() > max ? text.substr(0, max) : text;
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
    for (const auto &k : kinds)
        if (func.compare(0, strlen(k.prefix), k.prefix) == 0)
            return k.kind;
    return BT_RESULT_OTHER;
}
} // namespace

std::vector<std::string> BtResultStream::feed(const char *bytes, size_t length)
{
    std::vector<std::string> objects;
    mBuffer.append(bytes, length);
    size_t at = 0;
    while (true) {
        size_t start = mBuffer.find('{', at);
        if (start == std::string::npos) {
            at = mBuffer.size();
            break;
        }
        size_t end = objectEnd(mBuffer, start);
        if (end == 0) {
            at = start;
            break;
        }
        objects.push_back(mBuffer.substr(start, end - start));
        at = end;
    }
    mBuffer.erase(0, at);
    if (mBuffer.size() > kMaxObject)
        mBuffer.clear();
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
            device.connected = result->device.connected;
            result->devices.push_back(device);
        }
    }
    cJSON_Delete(object);
    return true;
}
