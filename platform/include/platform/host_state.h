#pragma once
// Where the host forms of the platform layer keep what a device would hold.
// Inside the sandbox this folder belongs to the sandbox's own root, so tests
// read back what the programs asked of the "hardware" from plain files.
#define PLATFORM_HOST_STATE_DIR "/var/lib/orvani-host"
