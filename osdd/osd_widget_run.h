#pragma once
#include "osd_widget.h"

// A package's programs, an app widget's canvas and command FIFO, and the
// widget values read from status files.

// Runs the package program with one argument (none when null), as separate
// program arguments, and waits for it; one that does not end within the
// limit is killed. 0 when it ran and exited 0.
int osd_widget_run(const OsdWidget *widget, const char *program, const char *argument);
void osd_init_widget(OsdWidget *widget);
// Starts the update program unless its last run still goes on, without
// waiting for it; the value is read when it has ended (at once without one).
void osd_update_widget(OsdWidget *widget);
// Looks whether the update program has ended, then reads the value; ends one
// that overran the limit. On every pass, so no wait ever stops the loop.
void osd_widget_poll_update(OsdWidget *widget);
// Ends a running update program (at shutdown).
void osd_widget_stop_update(OsdWidget *widget);
// Re-reads the value from the status file (empty when unreadable).
void osd_widget_read_value(OsdWidget *widget);
// Writes one key word line to an app widget's FIFO; the open is retried when
// no reader held it so far.
void osd_widget_send(OsdWidget *widget, const char *word);
void osd_widget_release(OsdWidget *widget);
