#pragma once
// Outside programs, each run with its arguments as separate words (never
// through a shell) and spawned, not forked: a fork of the menu copies the
// page tables of all it has mapped, a real cost on the handheld on every
// call. Each child starts with standard input from /dev/null, the default
// signal dispositions and an empty signal mask. The Wi-Fi and hotspot control
// and the store wait with a time limit, so a hung tool cannot hold the
// monitor or a worker.
#include <functional>
#include <string>
#include <vector>

// Runs argv[0] (looked up on PATH) with the caller's standard output and
// error (the log) and waits for it to end however long it takes, for the
// system tools whose caller relies on their work being done (setting the
// clock, an init script, a power-off). Its exit status, or -1 when it could
// not start, ended by a signal or could not be waited for (the child reaped
// by someone else, say).
int runProgram(const std::vector<std::string> &argv);

// Words as exec and spawn take them (an argv, an environment): pointers to
// the strings and a null, valid while argv is.
std::vector<char *> execArguments(const std::vector<std::string> &argv);

// Runs argv[0] (looked up on PATH) and waits at most timeoutMs for it to end;
// a program still running then is killed. Its exit status, or -1 when it
// could not start, was killed or ended by a signal.
int runWaited(const std::vector<std::string> &argv, int timeoutMs);

// runWaited in two steps, for a caller that keeps the pid meanwhile (so that
// a cancel can kill the program): starts argv[0] with its standard input,
// output and error on /dev/null and returns its pid (-1 when it could not
// start), then waits at most timeoutMs for it, killing it then; its exit
// status, or -1 when it was killed or ended by a signal.
int startQuiet(const std::vector<std::string> &argv);
int waitOrKill(int pid, const std::string &name, int timeoutMs);
// waitOrKill that also asks keepRunning about every periodMs while the
// program runs, and kills it (result -1) once that says no: for a caller
// that bounds what the program writes or how long it may make no progress.
int waitOrKillWatched(int pid, const std::string &name, int timeoutMs, int periodMs,
                      const std::function<bool()> &keepRunning);

// As runWaited, with the program's standard output captured into *output (at
// most maxBytes of it; the rest is read and dropped so the program never
// blocks on a full pipe).
int runCaptured(const std::vector<std::string> &argv, int timeoutMs, size_t maxBytes, std::string *output);

// Starts a program that goes on running (a DHCP client or server) in a
// session of its own; not waited for. Its pid, or -1.
int startInBackground(const std::vector<std::string> &argv);
// Reaps the programs started in the background that have ended, so none is
// left as a zombie; called from the monitor's cycle.
void reapBackgroundChildren();

// A started program that is still running, waited at most timeoutMs; the
// exit status, or -1 on a signal or when it could not be waited for, -2 when
// it is still running (left to reapBackgroundChildren).
int waitWithLimit(int pid, int timeoutMs);
