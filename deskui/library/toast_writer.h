#pragma once
// Short messages handed to the overlay daemon, which shows and deletes them.

#define TOAST_FILE "/tmp/orvani_osd/osd_toast_msg"

// A text toast. 0 when written.
int ShowToastMessage(const char *text);
// The one-character toast of a letter group.
int ShowLetterToast(char letter);
// The same for a group letter of several bytes (one UTF-8 character).
int ShowLetterToast(const char *letter);
