#pragma once
// The subset of the tinyalsa mixer interface the volume code uses: controls of
// a sound card addressed by index, each with one value per channel.

// tinyalsa is a C library: the names keep C linkage so the device build can
// link the real one.
extern "C" {
struct mixer;
struct mixer_ctl;

struct mixer *mixer_open(unsigned int card);
void mixer_close(struct mixer *mixer);
struct mixer_ctl *mixer_get_ctl(struct mixer *mixer, unsigned int id);
unsigned int mixer_ctl_get_num_values(struct mixer_ctl *ctl);
int mixer_ctl_get_value(struct mixer_ctl *ctl, unsigned int id);
// 0 on success, negative on failure (value index out of range).
int mixer_ctl_set_value(struct mixer_ctl *ctl, unsigned int id, int value);
}
