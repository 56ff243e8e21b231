#pragma once
// Finds a running process whose command line holds a name, the way the daemons
// find each other and the running game ("cmd_to_run.sh" as a shell's argument).

// The pid of the first process whose program path (or, with wholeCommandLine,
// whole command line with its arguments joined by spaces) holds name followed
// by the end of the text or a space; -1 when none does.
int check_process_exist(const char *name, int verbose, int wholeCommandLine);
