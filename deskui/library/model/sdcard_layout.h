#pragma once
// True when the SD card is laid out for another system: partitions 1 and 2
// and a regular file at its top whose name begins with "KERNEL" in any case.
bool sdcardOfOtherPlatform();
