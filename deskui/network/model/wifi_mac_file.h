#pragma once
// /tmp/wifimac: the hardware addresses of the network interfaces, one a
// line, for programs outside the menu; taken from ifconfig's output.
#include <cstddef>
#include <string>

// The fifth blank-separated word of every line that holds "HWaddr", each
// followed by a line feed.
std::string macLinesFromIfconfig(const char *text, size_t length);

// Runs ifconfig and replaces /tmp/wifimac (as a whole) when its content changed.
void refreshWifiMacFile();
