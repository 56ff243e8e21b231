#pragma once
// Whether a storage card is still mounted after a removal event.

// True when a line of the mount table (the /proc/mounts format) has exactly
// this mount point as its second field; false when the table cannot be read.
bool mountPointListed(const char *mountsPath, const char *mountPoint);
// The SD card or the external storage is still mounted (/proc/mounts).
bool anyStorageMounted();
