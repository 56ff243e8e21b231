#include "osd_widget.h"

#include <cjson/cJSON.h>
#include <cmath>
#include <cstring>

namespace {
void copyString(const cJSON *object, const char *name, char *target, size_t capacity)
{
    const cJSON *item = cJSON_GetObjectItem(object, name);
    target[0] = '\0';
    if (!cJSON_IsString(item) || !item->valuestring)
        return;
    size_t n = strlen(item->valuestring);
    // A cut path or program name would name another file: too long is missing.
    if (n >= capacity)
        return;
    // The n + 1 takes the terminator along, so a 64-byte field holds at most 63 characters.
    memcpy(target, item->valuestring, n + 1);
}

int number(const cJSON *object, const char *name)
{
    const cJSON *item = cJSON_GetObjectItem(object, name);
    if (!cJSON_IsNumber(item) || std::isnan(item->valuedouble))
        return 0;
    double v = item->valuedouble;
    // The range is cut before the conversion because an int cast of a double outside int's range
    // is undefined: 5e9 gives 1000000, 140.9 gives 140. NaN would pass both comparisons, hence the
    // check above.
    return v < -1e6 ? -1000000 : v > 1e6 ? 1000000 : int(v);
}

int typeOf(const char *text)
{
    const char *names[] = {"toggle", "slider", "static", "app"};
    for (int i = 0; i < 4; ++i)
        if (strcmp(text, names[i]) == 0)
            return i + 1;
    return WIDGET_NONE;
}
} // namespace

const char *osd_widget_type_name(int type)
{
    switch (type) {
    case WIDGET_TOGGLE: return "toggle";
    case WIDGET_SLIDER: return "slider";
    case WIDGET_STATIC: return "static";
    case WIDGET_APP: return "app";
    default: return "none";
    }
}

bool osd_widget_parse_config(const char *text, size_t length, OsdWidget *widget)
{
    cJSON *root = cJSON_ParseWithLength(text, length);
    if (!cJSON_IsObject(root)) {
        // Covers a failed parse as well, since cJSON_Delete accepts null; the caller's widget is
        // still untouched here.
        cJSON_Delete(root);
        return false;
    }
    // Overwrites the whole record, so a widget that still holds a canvas or a descriptor must be
    // released before it is parsed again.
    memset(widget, 0, sizeof *widget);
    // Both 0 values are taken: cell 0 is a grid cell and 0 is a valid descriptor.
    widget->start = -1;
    widget->cmdFd = -1;
    char type[16];
    copyString(root, "type", type, sizeof type);
    widget->type = typeOf(type);
    copyString(root, "package", widget->package, sizeof widget->package);
    copyString(root, "icon0", widget->icon0, sizeof widget->icon0);
    copyString(root, "icon1", widget->icon1, sizeof widget->icon1);
    copyString(root, "launch", widget->launch, sizeof widget->launch);
    copyString(root, "update", widget->update, sizeof widget->update);
    copyString(root, "status", widget->status, sizeof widget->status);
    copyString(root, "cmd", widget->cmd, sizeof widget->cmd);
    copyString(root, "canvasv", widget->canvasv, sizeof widget->canvasv);
    widget->gridWidth = number(root, "gridwidth");
    widget->gridHeight = number(root, "gridheight");
    widget->canvasWidth = number(root, "canvaswidth");
    widget->canvasHeight = number(root, "canvasheight");
    widget->canvasBpp = number(root, "canvasbpp");
    cJSON_Delete(root);
    return widget->type != WIDGET_NONE && widget->package[0] != '\0';
}

int osd_layout_parse_names(const char *text, size_t length, char (*names)[64], int capacity, const char **problem)
{
    cJSON *root = cJSON_ParseWithLength(text, length);
    const cJSON *list = cJSON_IsObject(root) ? cJSON_GetObjectItem(root, "widgetlist") : nullptr;
    int count = 0;
    const cJSON *array = cJSON_IsArray(list) ? list : nullptr;
    if (problem)
        *problem = !cJSON_IsObject(root) ? "no JSON object" : !array ? "no \"widgetlist\" array" : nullptr;
    const cJSON *entry;
    cJSON_ArrayForEach(entry, array)
    {
        if (count >= capacity)
            break;
        const cJSON *name = cJSON_GetObjectItem(entry, "package");
        if (!cJSON_IsString(name) || !name->valuestring || strlen(name->valuestring) >= 64)
            continue;
        memcpy(names[count++], name->valuestring, strlen(name->valuestring) + 1);
    }
    cJSON_Delete(root);
    return count;
}

bool osd_widget_program_name_ok(const char *name)
{
    return name && name[0] && !strchr(name, '/') && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}
