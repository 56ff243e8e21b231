#pragma once
// Finds typed search letters in a name's initials (GetPinyinInitials2, one
// byte per code point of the name) and gives the matching bytes of the name,
// so a list can highlight them. 0 with start and length set, or -1.
int PinyinStrstr(const char *label, const char *initials, const char *typed, const char **start, int *length);
