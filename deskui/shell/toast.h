#pragma once
// Toasts: one JSON object handed to the overlay daemon in
// /tmp/orvani_osd/osd_toast_msg, which shows it and deletes the file.

#define TOAST_FILE "/tmp/orvani_osd/osd_toast_msg"

// A short message; any text arrives at the overlay as it is.
void ShowToastMessage(const char *text);
// The letter of a game-list group.
void ShowLetterToast(char letter);
