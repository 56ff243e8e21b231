#pragma once
// Outside programs, flag files and sysfs attributes. Programs are started
// with their arguments as separate words, never through a shell; this
// process's descriptors are all close-on-exec, so a child inherits only the
// standard three.

// Runs a program and waits for it: its exit status, -1 when it could not be
// started or was killed.
int cmd_run(const char *const argv[]);
// Starts a program in the background; it is reaped later by cmd_reap.
void cmd_start(const char *const argv[]);
// Collects the background programs that have ended.
void cmd_reap();

// Runs a program and hands each line of its output, without the line end, to
// found(); stops reading once found() returns true. True when it did. A
// program that cannot be started gives no lines.
bool cmd_scan_output(const char *const argv[], bool (*found)(const char *line));

// An overlay message script with one number as its only argument, waited for.
void cmd_run_message_script(const char *script, int number);

bool flag_exists(const char *path);
// 0 on success, -1 (logged) when the file cannot be created.
int flag_create(const char *path);
void flag_remove(const char *path);

// Writes a device attribute directly; 0 on success, -1 (logged with the
// error) on failure.
int attr_write(const char *path, const char *text);
