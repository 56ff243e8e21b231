#include "music_commands.h"

#include "music_frame.h"
#include "play_order.h"
#include "playback.h"
#include "player_fifo.h"
#include "player_status.h"
#include "song_list.h"

#include "common/logger.h"
#include "common/text_repair.h"

#include <cjson/cJSON.h>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace {
typedef void (*CommandHandler)(cJSON *request, int fd);

// Sends the object printed formatted. A reply too long for one frame would
// break the peer's framing, so it is answered with an error instead.
void sendReply(int fd, cJSON *reply)
{
    char *text = cJSON_Print(reply);
    if (!text)
        return;
    size_t length = strlen(text);
    // A text of exactly MUSIC_FRAME_MAX bytes still goes out unchanged; the terminating zero is
    // not counted and not sent.
    if (length > MUSIC_FRAME_MAX) {
        oprintf("reply of %d bytes too long\n", static_cast<int>(length));
        // Laid out the way cJSON_Print would format it. sizeof includes the terminating zero,
        // hence the minus one in the write.
        static const char kError[] = "{\n\t\"ret\":\t-1\n}";
        writeBuffer(fd, kError, sizeof kError - 1);
    } else {
        writeBuffer(fd, text, static_cast<int>(length));
    }
    cJSON_free(text);
}

void sendNumber(int fd, const char *name, int value)
{
    cJSON *reply = cJSON_CreateObject();
    cJSON_AddNumberToObject(reply, name, value);
    sendReply(fd, reply);
    cJSON_Delete(reply);
}

// The member as a string, or null when absent or not a string.
const char *stringMember(cJSON *request, const char *name)
{
    cJSON *item = cJSON_GetObjectItem(request, name);
    // The pointer leads into the request and is valid only until the connection loop deletes it,
    // so whatever outlives the handler must be copied.
    return cJSON_IsString(item) ? item->valuestring : nullptr;
}

// The member as a whole number within [low, high]; false when it is absent,
// not a number, not whole or out of range.
bool intMember(cJSON *request, const char *name, int low, int high, int *value)
{
    cJSON *item = cJSON_GetObjectItem(request, name);
    if (!cJSON_IsNumber(item))
        return false;
    double v = item->valuedouble;
    // Tested as a double before the cast, since converting a value outside int's range is
    // undefined. With the bounds 0 and 100, 100 passes while 100.5 and 101 fail, and *value is
    // left untouched.
    if (v != std::floor(v) || v < low || v > high)
        return false;
    *value = static_cast<int>(v);
    return true;
}

// An empty list is answered with ret 0 and an empty array. A list whose printed text outgrows a
// frame reaches the client as ret -1 from sendReply.
void sendList(int fd, const std::vector<MusicItem> &items)
{
    cJSON *reply = cJSON_CreateObject();
    cJSON_AddNumberToObject(reply, "ret", 0);
    cJSON *list = cJSON_AddArrayToObject(reply, "list");
    for (const MusicItem &item : items) {
        cJSON *song = cJSON_CreateObject();
        cJSON_AddStringToObject(song, "name", item.name.c_str());
        cJSON_AddStringToObject(song, "path", item.path.c_str());
        cJSON_AddNumberToObject(song, "offset", item.offset);
        cJSON_AddNumberToObject(song, "length", item.length);
        // The array owns the song from here on, so deleting the reply frees them all.
        cJSON_AddItemToArray(list, song);
    }
    sendReply(fd, reply);
    cJSON_Delete(reply);
}

bool fileExists(const char *path)
{
    // stat follows symbolic links: a link to a song passes, a dangling one does not. Anything that
    // is not a directory counts as a file.
    struct stat st;
    return stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

void cmdSetPlayDir(cJSON *request, int fd)
{
    const char *path = stringMember(request, "path");
    if (!path)
        return;
    oprintf("new request cmd %s\n", "set_play_dir");
    int count = song_list_read_dir(path);
    oprintf("%d files added\n", count < 0 ? 0 : count);
    // A folder that cannot be read must not look like an empty one.
    sendNumber(fd, "ret", count < 0 ? -1 : 0);
}

// The player writes the song's tags as it finds them; the answer must be
// UTF-8 all the same. A member whose name is not UTF-8 goes.
void replaceInvalidText(cJSON *object)
{
    cJSON *child = object ? object->child : nullptr;
    while (child) {
        // Taken before the branches, because the first one may free the child.
        cJSON *next = child->next;
        // Elements of an array have no name, so the null test comes first; their values are still
        // checked below.
        if (child->string && !is_strict_utf8(child->string)) {
            cJSON_Delete(cJSON_DetachItemViaPointer(object, child));
        } else if (cJSON_IsString(child) && !is_strict_utf8(child->valuestring)) {
            // The text is copied into the node, so the temporary string may end with this
            // statement.
            cJSON_SetValuestring(child, utf8_replacing_invalid(child->valuestring).c_str());
        } else if (cJSON_IsObject(child) || cJSON_IsArray(child)) {
            replaceInvalidText(child);
        }
        child = next;
    }
}

void cmdGetPlayStatus(cJSON *, int fd)
{
    std::string current = play_get_current_path();
    cJSON *reply = player_status_load();
    if (reply) {
        replaceInvalidText(reply);
        // The loaded status may hold a ret of its own. Adding without deleting would leave two
        // members of that name, and a lookup would find the old one.
        cJSON_DeleteItemFromObject(reply, "ret");
        cJSON_AddNumberToObject(reply, "ret", 0);
    } else {
        reply = cJSON_CreateObject();
        cJSON_AddNumberToObject(reply, "ret", -1);
    }
    // The server's own path wins over the one in the status. It is added even when no status could
    // be loaded, so a reply with ret -1 can still name the song; when it is empty, a path from the
    // status stays.
    if (!current.empty()) {
        cJSON_DeleteItemFromObject(reply, "path");
        cJSON_AddStringToObject(reply, "path", current.c_str());
    }
    sendReply(fd, reply);
    cJSON_Delete(reply);
}

void cmdGetRecentList(cJSON *, int fd)
{
    sendList(fd, song_list_copy(LIST_RECENT));
}

void cmdGetFavoriteList(cJSON *, int fd)
{
    sendList(fd, song_list_copy(LIST_FAVORITE));
}

void cmdGetPlaylist(cJSON *, int fd)
{
    sendList(fd, song_list_copy(LIST_PLAYLIST));
}

void cmdGetDirFileList(cJSON *, int fd)
{
    sendList(fd, song_list_copy(LIST_DIR));
}

void cmdGetCurrentList(cJSON *, int fd)
{
    sendList(fd, play_get_order());
}

void cmdGetCurrentListType(cJSON *, int fd)
{
    sendNumber(fd, "listtype", play_get_list_type());
}

void cmdGetPlayMode(cJSON *, int fd)
{
    sendNumber(fd, "mode", play_get_mode());
}

void playFromList(cJSON *request, int type)
{
    const char *path = stringMember(request, "path");
    if (!path)
        return;
    if (type == LIST_DIR)
        oprintf("new request cmd %s %s\n", "play_file_in_dir", path);
    // Songs added through songOfRequest are stored with the same normalisation, so the path has to
    // pass through it here to match them.
    play_file_in_list(type, song_path_normalised(path));
}

void cmdPlayFileInDir(cJSON *request, int)
{
    playFromList(request, LIST_DIR);
}

void cmdPlayFileInPlaylist(cJSON *request, int)
{
    playFromList(request, LIST_PLAYLIST);
}

void cmdPlayFileInFavorite(cJSON *request, int)
{
    playFromList(request, LIST_FAVORITE);
}

void cmdPlayFileInRecentList(cJSON *request, int)
{
    playFromList(request, LIST_RECENT);
}

// The song a request to add names, or false when its path is not a string
// naming an existing file.
bool songOfRequest(cJSON *request, MusicItem *item)
{
    const char *path = stringMember(request, "path");
    // A relative path would read back from the list file as one on the card.
    if (!path || !play_path_acceptable(path) || !fileExists(path))
        return false;
    // The checks above look at the path as it was sent; only the stored copy is normalised.
    item->path = song_path_normalised(path);
    const char *name = stringMember(request, "name");
    if (name) {
        item->name = name;
    } else {
        // Without a name the last part of the path stands in: /music/a.mp3 becomes a.mp3.
        const char *slash = strrchr(path, '/');
        item->name = slash ? slash + 1 : path;
    }
    cJSON *offset = cJSON_GetObjectItem(request, "offset");
    cJSON *length = cJSON_GetObjectItem(request, "length");
    // A missing or non-numeric member counts as 0, and a fraction is cut off by valueint.
    item->offset = cJSON_IsNumber(offset) ? offset->valueint : 0;
    item->length = cJSON_IsNumber(length) ? length->valueint : 0;
    return true;
}

void cmdAddToPlaylist(cJSON *request, int)
{
    MusicItem item;
    if (!songOfRequest(request, &item))
        return;
    oprintf("add to playlist\n");
    song_list_add(LIST_PLAYLIST, item);
}

void cmdAddToFavorite(cJSON *request, int)
{
    MusicItem item;
    if (!songOfRequest(request, &item))
        return;
    oprintf("add to favorite %s\n", item.path.c_str());
    oprintf("add to favorite path=%s, name=%s\n", item.path.c_str(), item.name.c_str());
    song_list_add(LIST_FAVORITE, item);
}

// Without a string path nothing is removed; emptying a whole list takes the clear commands.
void removeFromList(cJSON *request, int type)
{
    const char *path = stringMember(request, "path");
    if (path)
        song_list_remove(type, path);
}

void cmdRemoveFromPlaylist(cJSON *request, int)
{
    removeFromList(request, LIST_PLAYLIST);
}

void cmdRemoveFromFavorite(cJSON *request, int)
{
    removeFromList(request, LIST_FAVORITE);
}

void cmdRemoveFromRecentList(cJSON *request, int)
{
    removeFromList(request, LIST_RECENT);
}

void cmdClearPlaylist(cJSON *, int)
{
    song_list_clear(LIST_PLAYLIST);
}

void cmdClearFavorite(cJSON *, int)
{
    song_list_clear(LIST_FAVORITE);
}

void cmdClearRecentList(cJSON *, int)
{
    song_list_clear(LIST_RECENT);
}

void cmdNext(cJSON *, int)
{
    play_next();
}

void cmdPrevious(cJSON *, int)
{
    play_previous();
}

// A word the player could not take is kept for the idle connections to
// retry; one that got through replaces any older one.
void sendPlayerWord(const char *word)
{
    // Clearing matters as much as keeping: if a pause failed and was kept, and a resume then got
    // through, an idle connection's retry would otherwise pause the song again.
    if (write_to_fifo(word) != 0)
        player_fifo_set_pending(word);
    else
        player_fifo_clear_pending();
}

void cmdPause(cJSON *, int)
{
    oprintf("handle cmd pause\n");
    sendPlayerWord("pause\n");
}

void cmdResume(cJSON *, int)
{
    oprintf("handle cmd resume\n");
    sendPlayerWord("play\n");
}

void cmdStop(cJSON *, int)
{
    playback_stop();
}

void cmdSeek(cJSON *request, int)
{
    cJSON *ms = cJSON_GetObjectItem(request, "ms");
    if (!cJSON_IsNumber(ms))
        return;
    char word[32];
    // The longest case, "seek -2147483648\n", takes 17 characters and the zero, so the buffer
    // never cuts off the newline.
    snprintf(word, sizeof word, "seek %d\n", ms->valueint);
    // Unlike pause and resume, a seek that fails is not kept for a retry, so it cannot make the
    // song jump at some later moment.
    write_to_fifo(word);
}

void cmdSetPlayMode(cJSON *request, int)
{
    int mode;
    // The two constants are the bounds of the accepted range, so a new mode must be numbered
    // between them or become a bound itself.
    if (intMember(request, "mode", PLAY_MODE_IN_ORDER, PLAY_MODE_SINGLE, &mode))
        setPlayModeLocal(mode);
}

void cmdSetVolume(cJSON *request, int)
{
    int volume;
    if (!intMember(request, "volume", 0, 100, &volume))
        return;
    // Stored before looking for a player, so the value is kept even when none runs; only a running
    // player is sent the word.
    gMusicVolume = volume;
    if (playback_player_running()) {
        oprintf("echo volume %d in melodyd\n", volume);
        char word[32];
        snprintf(word, sizeof word, "volume %d\n", volume);
        write_to_fifo(word);
    }
}

struct Command {
    const char *name;
    CommandHandler handler;
};

// The scan stops at the first match, so the order is free but a name entered twice would leave its
// second handler unreachable. A handler does nothing until it has a row here.
const Command kCommands[] = {
    {"set_play_dir", cmdSetPlayDir},
    {"get_play_status", cmdGetPlayStatus},
    {"get_recent_list", cmdGetRecentList},
    {"get_favorite_list", cmdGetFavoriteList},
    {"get_playlist", cmdGetPlaylist},
    {"get_dir_file_list", cmdGetDirFileList},
    {"get_current_list", cmdGetCurrentList},
    {"get_current_list_type", cmdGetCurrentListType},
    {"get_play_mode", cmdGetPlayMode},
    {"play_file_in_dir", cmdPlayFileInDir},
    {"play_file_in_playlist", cmdPlayFileInPlaylist},
    {"play_file_in_favorite", cmdPlayFileInFavorite},
    {"play_file_in_recent_list", cmdPlayFileInRecentList},
    {"add_to_playlist", cmdAddToPlaylist},
    {"add_to_favorite", cmdAddToFavorite},
    {"remove_from_playlist", cmdRemoveFromPlaylist},
    {"remove_from_favorite", cmdRemoveFromFavorite},
    {"remove_from_recent_list", cmdRemoveFromRecentList},
    {"clear_playlist", cmdClearPlaylist},
    {"clear_favorite", cmdClearFavorite},
    {"clear_recent_list", cmdClearRecentList},
    {"next", cmdNext},
    {"previous", cmdPrevious},
    {"pause", cmdPause},
    {"resume", cmdResume},
    {"stop", cmdStop},
    {"seek", cmdSeek},
    {"set_play_mode", cmdSetPlayMode},
    {"set_volume", cmdSetVolume},
};
} // namespace

void handle_request(cJSON *request, int fd)
{
    // Member names are matched without regard to case, command names with.
    cJSON *cmd = cJSON_GetObjectItem(request, "cmd");
    if (!cJSON_IsString(cmd))
        return;
    // A name found in no row falls out of the loop without a reply or a log line.
    for (const Command &command : kCommands) {
        if (strcmp(command.name, cmd->valuestring) == 0) {
            // The handler only borrows the request and the descriptor: the connection loop deletes
            // the one and goes on reading from the other, so a handler must not free or close
            // them.
            command.handler(request, fd);
            return;
        }
    }
}
