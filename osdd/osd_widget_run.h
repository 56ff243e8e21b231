#pragma once
#include "osd_widget.h"

// A package's programs, an app widget's canvas and command FIFO, and the
// widget values read from status files.

// No program run here is waited for: each pass looks whether it has ended,
// and one that overruns 3 s is ended with what it started.
void osd_init_widget(OsdWidget *widget);
// Starts the update program unless its last run still goes on, without
// waiting for it; the value is read when it has ended (at once without one).
void osd_update_widget(OsdWidget *widget);
// Runs the launch program for a key (toggle, slider step, static widget),
// then reads the value as the kind asks; a key that comes while the last run
// or an update run goes on waits for it.
void osd_widget_press(OsdWidget *widget, int kind);
// Looks whether the widget's runs have ended and does what follows them; on
// every pass.
void osd_widget_poll_runs(OsdWidget *widget);
// Ends the widget's runs (at shutdown).
void osd_widget_stop_runs(OsdWidget *widget);
// Re-reads the value from the status file (empty when unreadable).
void osd_widget_read_value(OsdWidget *widget);
// Writes one key word line to an app widget's FIFO; the open is retried when
// no reader held it so far.
void osd_widget_send(OsdWidget *widget, const char *word);
void osd_widget_release(OsdWidget *widget);
