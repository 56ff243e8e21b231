// Host form of the tinyalsa mixer: card N exists when the folder
// <state>/alsa/cardN exists, and control M is the file ctlM in it holding one
// decimal value per line, one line per channel. Every set rewrites the file.
#include "platform/host_state.h"
#include "platform/mixer.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

// Reads integer lists from small text files and writes them back. A mixer stands for one card's
// folder; looking up a control loads its file into memory, gets answer from that copy, and a set
// changes one entry and rewrites the whole file. The mixer owns its controls, so control pointers
// die with mixer_close.
struct mixer_ctl {
    std::string path;
    std::vector<int> values;
};

struct mixer {
    std::string folder;
    std::vector<mixer_ctl *> controls;
};

namespace {
void storeValues(const mixer_ctl *ctl)
{
    // Written beside the real file and renamed over it, so a reader finds either the old list or
    // the new one.
    std::string tmp = ctl->path + ".new";
    FILE *fp = fopen(tmp.c_str(), "we");
    if (!fp)
        return;
    for (int v : ctl->values)
        fprintf(fp, "%d\n", v);
    // fclose flushes the buffered lines; if that fails, the old file stays.
    if (fclose(fp) == 0)
        rename(tmp.c_str(), ctl->path.c_str());
}
} // namespace

struct mixer *mixer_open(unsigned int card)
{
    std::string folder = std::string(PLATFORM_HOST_STATE_DIR "/alsa/card") + std::to_string(card);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    mixer *m = new mixer;
    m->folder = folder;
    return m;
}

void mixer_close(struct mixer *m)
{
    if (!m)
        return;
    for (mixer_ctl *ctl : m->controls)
        delete ctl;
    delete m;
}

struct mixer_ctl *mixer_get_ctl(struct mixer *m, unsigned int id)
{
    if (!m)
        return nullptr;
    std::string path = m->folder + "/ctl" + std::to_string(id);
    FILE *fp = fopen(path.c_str(), "re");
    if (!fp)
        return nullptr;
    mixer_ctl *ctl = new mixer_ctl;
    ctl->path = path;
    int v;
    // Stops at the first text that is no number: "3", "5", "x", "7" loads two values.
    while (fscanf(fp, "%d", &v) == 1)
        ctl->values.push_back(v);
    fclose(fp);
    // Repeated lookups of one id give separate copies, all freed at close.
    m->controls.push_back(ctl);
    return ctl;
}

unsigned int mixer_ctl_get_num_values(struct mixer_ctl *ctl)
{
    return ctl ? static_cast<unsigned int>(ctl->values.size()) : 0;
}

int mixer_ctl_get_value(struct mixer_ctl *ctl, unsigned int id)
{
    if (!ctl || id >= ctl->values.size())
        return -1;
    return ctl->values[id];
}

int mixer_ctl_set_value(struct mixer_ctl *ctl, unsigned int id, int value)
{
    // The channel count is fixed at load; a set cannot add one.
    if (!ctl || id >= ctl->values.size())
        return -1;
    ctl->values[id] = value;
    storeValues(ctl);
    return 0;
}
