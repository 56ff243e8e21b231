#pragma once
// The maker's game-name library: the display name of a game for a language
// file name ("en.lang", "ch.lang", ...) and the game file's base name, or null.
// The text belongs to the library and stays valid for the life of the process.
const char *GetGameName(const char *languageFile, const char *baseName);
