#include "deskui/library/model/button_layout.h"

#include "common/logger.h"
#include "common/settings_store.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

void setupButtonLayout()
{
    int keymap = GetKeyShm(&gShmInfo, SLOT_KEYMAP);
    bool swapped = keymap == 1;
    const char *layout = swapped ? "B,Y,A,X,L,R" : "A,B,X,Y,L,R";
    FILE *fp = fopen(BUTTON_CONFIG_FILE, "we");
    if (fp) {
        oprintf("setup_keymap %d %s\n", keymap, layout);
        // The driver takes the text with its terminating NUL: 12 bytes.
        fwrite(layout, 1, 12, fp);
        fclose(fp);
    }
    // The flag's path is fixed, so it is made and removed directly rather
    // than through "touch" and "rm" command lines.
    if (swapped) {
        int fd = open(ROTATE_FLAG_FILE, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            close(fd);
        else
            oprintf("touch %s fail\n", ROTATE_FLAG_FILE);
    } else {
        unlink(ROTATE_FLAG_FILE);
    }
}
