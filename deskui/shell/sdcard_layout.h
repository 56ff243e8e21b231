#pragma once
// True when the SD card is laid out for another system: partitions 1 and 2
// and a regular file named KERNEL... (any case) at the card's top.
bool sdcardOfOtherPlatform();
