#pragma once
// The virtual game pad "ORVANI Player1" made through uinput. Three threads
// write to it (the two frame readers and the main loop); each event goes out
// with its report marker right behind it, in one write with the other events
// of its frame, so no other thread's event comes between them.

constexpr int kMostPads = 4;

// Makes pad 0 to 3 ("ORVANI Player1" to "ORVANI Player4"): 0 on success,
// 1 after a message when the device cannot be made, -1 for another number.
int orvani_setup_xpad(int pad);

// One key, axis or switch event followed by its report; nothing happens for
// a pad that does not exist.
void orvani_vkey(int pad, int code, int value);
void orvani_vaxis(int pad, int axis, int value);
void orvani_vsw(int pad, int code, int value);

// The events of one frame, gathered by stickmap_process and sent to pad 0
// together: one write per frame instead of two per event.
struct PadEventBatch {
    static constexpr int kMostEvents = 32;
    int count;
    int type[kMostEvents];
    int code[kMostEvents];
    int value[kMostEvents];
};
// A PadEventSink whose context is a PadEventBatch.
void pad_batch_add(void *batch, int type, int code, int value);
void pad_batch_send(PadEventBatch *batch);
