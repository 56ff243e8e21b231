#pragma once
// The process's environment, changed while other threads start programs: the
// menu points its audio at a new output (AUDIODEV, SDL_AUDIODRIVER) while a
// worker runs a Wi-Fi tool or a background effect. setenv may move or free
// the table environ points to, so a spawn that read environ meanwhile could
// hand its child freed memory. Every change goes through here, under one
// lock, and a spawn takes a copy under the same lock.
#include <string>
#include <vector>

// setenv and unsetenv under the environment's lock; 0, or -1 with errno.
int setEnvironment(const char *name, const char *value);
int unsetEnvironment(const char *name);
// putenv: the entry itself becomes part of the environment, so it must live
// for the process.
int putEnvironment(char *entry);

// The environment's "NAME=value" entries as they are now.
std::vector<std::string> environmentCopy();
