#pragma once
#include "osd_toast.h"

// The toasts: the toast file, the 16 slots, their timing, the toast layer's
// visibility and the drawing into the toast canvas.

#define TOAST_FILE "/tmp/orvani_osd/osd_toast_msg"

extern OsdToast g_osd_toasts[kToastSlots];
extern int g_osd_toast_count;

void osd_msg_init(const char *theme);
void osd_msg_exit();
void osd_msg_check_cmd();
void osd_msg_add(const OsdToast *toast, bool redraw);
void osd_msg_check_timeout();
void osd_msg_check_show();
void osd_msg_update();
bool orvani_osd_is_msg_actived();
