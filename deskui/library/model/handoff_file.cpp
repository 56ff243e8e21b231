/*
 * Takes a command line of up to 2047 bytes and replaces the hand-off file with it; too long a line
 * or a failed write also unlinks any line already waiting.
 */
#include "deskui/library/model/handoff_file.h"

#include "common/file_helpers.h"
#include "common/logger.h"

#include <unistd.h>

int handlecmd_plain(const std::string &line)
{
    if (line.size() > kHandoffLineMax) {
        oprintf("launch line of %d bytes is too long, not launched\n", static_cast<int>(line.size()));
        unlink(HANDOFF_FILE);
        return -1;
    }
    if (writeFileAtomic(HANDOFF_FILE, line.data(), line.size(), false) != 0) {
        oprintf("write %s fail, not launched\n", HANDOFF_FILE);
        unlink(HANDOFF_FILE);
        return -1;
    }
    return 0;
}
