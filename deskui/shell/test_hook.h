#pragma once
// A hook for tests and the demo's screenshots, off unless the environment
// names a command FIFO in DESKUI_TEST_FEED. Each frame the loop reads the
// FIFO's lines and turns them into SDL events or requests:
//   joy down|up BUTTON     hat VALUE          axis AXIS VALUE
//   key down|up|repeat NAME (SDL key names: Return, Space, Up, Escape ...)
//   user CODE              shot PATH (PNG of the next frame)
//   dump PATH (the window stack, each window with what it would save, and
//             the frame count, as JSON)
//   close (the loop closes the top window as if it had returned 63)
// so a headless run can be driven and looked at like one with a person.

extern bool gTestHookEnabled;

// Reads the environment; called once at start-up.
void testHookInit();
// The frame loop calls these while the hook is on.
void testHookFeedEvents();
void testHookBeforePresent();
// True once after a "close" command.
bool testHookTakeClose();
// Runs one command line as the FIFO reader does (in-process tests).
void testHookCommand(const char *line);
