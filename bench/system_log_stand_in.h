#pragma once

// The sandbox has no system log daemon; without one every log line would try
// to reach it anew, which costs far more than a line costs on the console.
// This stand-in binds /dev/log (when nothing has) and drops what it receives,
// so the log costs what a send costs there.
void startSystemLogStandIn();
